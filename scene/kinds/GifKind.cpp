/*
 * Adds playback to the picture behaviour: one control object is held twice, by YImageObject as a
 * TvtImage and here as a TvtGif. Saving and commands handle the player's part here and leave the
 * rest to YImageObject. Once the control is gone, m_gif is null and commands go straight to that
 * base.
 */
#include "scene/kinds/GifKind.h"

#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"

namespace vt::scene {

YGifObject::YGifObject(QObject *aOwner, QObject *aObj)
    : YImageObject(aOwner, aObj), m_gif(qobject_cast<TvtGif *>(aObj))
{
}

void YGifObject::SavePropertys(JsonNode *js)
{
    YImageObject::SavePropertys(js);
    if (TvtGif *g = m_gif; js && g)
        SetJsonBool(js, QStringLiteral("isPlay"), g->IsPlay(), false);
}

QString YGifObject::GetCmdList()
{
    // Starts from the rectangle's list, not the picture's, as YImageObject would already have
    // added both flip commands and they would appear twice.
    QString list = YRectangleBase::GetCmdList();
    for (const char *c : {"Play", "Pause", "Stop", "FlipHorz", "FlipReset"})
        AppendLine(list, QLatin1String(c));
    return list;
}

bool YGifObject::DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms)
{
    if (TvtGif *g = m_gif) {
        // Must be caught before YImageObject sees it, since that one mirrors only the bitmap it
        // gets from Bitmap().
        if (SameTextTrim(aCmd, QStringLiteral("FlipHorz"))) {
            g->FlipHorz();
            return true;
        }
        if (SameTextTrim(aCmd, QStringLiteral("Play"))) {
            g->Play();
            return true;
        }
        if (SameTextTrim(aCmd, QStringLiteral("Pause"))) {
            g->Pause();
            return true;
        }
        if (SameTextTrim(aCmd, QStringLiteral("Stop"))) {
            g->stop();
            return true;
        }
    }
    // "FlipReset" reads the file again, as for any picture.
    return YImageObject::DoControlCmd(Sender, aCmd, pms);
}

KindDescriptor YGif::Describe()
{
    KindDescriptor d = KindDescriptor::Of<YGif>(QStringLiteral("GIF"));
    d.icon = QStringLiteral("Controls/GIF.png");
    d.boxPlace = 6;
    d.sizesItself = true;
    d.frames = {QStringLiteral("TFmImage"), QStringLiteral("TFmOverlayImg")};
    return d;
}

} // namespace vt::scene
