#include "scene/kinds/WallpaperAttr.h"

#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "scene/controls/VtImage.h"

namespace vt::scene {

namespace {

// A wallpaper stands at the top by default, any other picture centred.
int defaultVAlign(const TvtImage *image)
{
    return qobject_cast<const TvtWallpaperImage *>(image) ? 0 : 1;
}

} // namespace

void LoadWallpaperAttr(TvtImage *image, JsonNode *json)
{
    if (!image || !json)
        return;
    image->SetSrc(GetJsonStr(json, QStringLiteral("src"), QString()));
    image->fill()->setColor(
        QColor::fromRgba(TextToColorTrim(GetJsonStr(json, QStringLiteral("color"), QStringLiteral("0,0,0,0")), 0)));
    image->SetWrapMode(TvtImage::TvtImageWrapMode(GetJsonInt(json, QStringLiteral("wrapMode"), 6)));
    image->SethAlign(TvtImage::TYImageAlign(GetJsonInt(json, QStringLiteral("hAlign"), 1)));
    image->SetvAlign(TvtImage::TYImageAlign(GetJsonInt(json, QStringLiteral("vAlign"), defaultVAlign(image))));
}

void SaveWallpaperAttr(TvtImage *image, JsonNode *json)
{
    if (!image || !json)
        return;
    SetJsonStr(json, QStringLiteral("src"), image->ShortPath(image->Src()), QString());
    SetJsonStr(json, QStringLiteral("color"), AlphaColorToText(image->fill()->color().rgba()), QStringLiteral("0,0,0,0"));
    SetJsonInt(json, QStringLiteral("wrapMode"), int(image->WrapMode()), 6);
    SetJsonInt(json, QStringLiteral("hAlign"), int(image->hAlign()), 1);
    SetJsonInt(json, QStringLiteral("vAlign"), int(image->vAlign()), defaultVAlign(image));
}

} // namespace vt::scene
