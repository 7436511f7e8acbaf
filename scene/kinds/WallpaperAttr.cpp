/*
 * Reads and writes a background picture's attributes directly between a TvtImage and its JSON
 * node, with no behaviour object in between. The two functions mirror each other and must use the
 * same defaults, or a value left out by one would come back different in the other. These defaults
 * differ from those in YImageObject::SavePropertys, so the two sets cannot be merged.
 */
#include "scene/kinds/WallpaperAttr.h"

#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/CheckedNumber.h"
#include "scene/controls/VtImage.h"

#include <utility>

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
    // A layout number becomes a mode or an alignment only when it names one;
    // any other keeps the default.
    using Mode = TvtImage::TvtImageWrapMode;
    using Align = TvtImage::TYImageAlign;
    // Worked out once for both the missing and the refused case: a wallpaper without "vAlign" gets
    // 0, another picture 1. In the same way a "wrapMode" that names no mode ends as 6.
    const int defV = defaultVAlign(image);
    image->SetWrapMode(
        vt::ui::CheckedEnum<Mode>(GetJsonInt(json, QStringLiteral("wrapMode"), 6), u"wrapMode").value_or(Mode(6)));
    image->SethAlign(vt::ui::CheckedEnum<Align>(GetJsonInt(json, QStringLiteral("hAlign"), 1), u"hAlign").value_or(Align(1)));
    image->SetvAlign(
        vt::ui::CheckedEnum<Align>(GetJsonInt(json, QStringLiteral("vAlign"), defV), u"vAlign").value_or(Align(defV)));
}

void SaveWallpaperAttr(TvtImage *image, JsonNode *json)
{
    if (!image || !json)
        return;
    SetJsonStr(json, QStringLiteral("src"), image->ShortPath(image->Src()), QString());
    // Reading through a const reference picks the const fill(), as a save has nothing to change.
    SetJsonStr(json, QStringLiteral("color"), AlphaColorToText(std::as_const(*image).fill()->color().rgba()), QStringLiteral("0,0,0,0"));
    SetJsonInt(json, QStringLiteral("wrapMode"), int(image->WrapMode()), 6);
    SetJsonInt(json, QStringLiteral("hAlign"), int(image->hAlign()), 1);
    SetJsonInt(json, QStringLiteral("vAlign"), int(image->vAlign()), defaultVAlign(image));
}

} // namespace vt::scene
