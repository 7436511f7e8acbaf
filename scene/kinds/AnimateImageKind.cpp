/*
 * Ties an animated picture control to the theme: its settings are written to JSON, and commands
 * sent by name become calls on the control. Each override handles what is particular to the
 * animation and hands the rest to a base class. Saving and the command list go straight to
 * YRectangleBase, passing over YImageObject, while command handling falls back to YImageObject.
 */
#include "scene/kinds/AnimateImageKind.h"

#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"

namespace vt::scene {

// The cast gives null when aObj is no TvtAnimateImage, so the methods test m_ani before using it;
// the base gets aObj either way.
YAnimateImageObject::YAnimateImageObject(QObject *aOwner, QObject *aObj)
    : YImageObject(aOwner, aObj), m_ani(qobject_cast<TvtAnimateImage *>(aObj))
{
}

void YAnimateImageObject::SavePropertys(JsonNode *js)
{
    if (TvtAnimateImage *a = m_ani; js && a) {
        SetJsonInt(js, QStringLiteral("style"), int(a->Style()), 0);
        SetJsonInt(js, QStringLiteral("direction"), int(a->Direction()), 0);
        SetJsonInt(js, QStringLiteral("frameCount"), a->FrameCount(), 1);
        SetJsonInt(js, QStringLiteral("frameIndex"), a->SetFrame(), 0);
        SetJsonInt(js, QStringLiteral("loopCount"), a->LoopCount(), 0);
        SetJsonBool(js, QStringLiteral("hideOnFinish"), a->HideOnFinish(), false);
        SetJsonBool(js, QStringLiteral("inverse"), a->Inverse(), false);
        SetJsonBool(js, QStringLiteral("inverseOnFinish"), a->InverseOnFinish(), false);
        SetJsonInt(js, QStringLiteral("interval"), a->Interval(), 50);
        const QString binding = GetBindingDataSource();
        // A source text with binding tags is saved as it stands, so the binding survives a reload;
        // saving Src() instead would freeze the path it gave at that moment.
        SetJsonStr(js, QStringLiteral("src"), HasBindingTags(binding) ? binding : ShortPath(a->Src()), QString());
        SetJsonBool(js, QStringLiteral("play"), a->Play(), false);
    }
    // Only the source of the picture members: wrap mode, alignment and
    // overlay do not apply to the frames.
    YRectangleBase::SavePropertys(js);
}

QString YAnimateImageObject::GetCmdList()
{
    // YImageObject's own list is bypassed here, yet DoControlCmd still passes unmatched names on
    // to it, so a command can work without being listed.
    QString list = YRectangleBase::GetCmdList();
    for (const char *c : {"Play", "Pause", "Stop", "FlipHorz"})
        AppendLine(list, QLatin1String(c));
    return list;
}

bool YAnimateImageObject::IsAnimationCmd(const QString &s)
{
    // Answered before the base is asked, so its verdict on FlipHorz never counts; Play, Pause and
    // Stop are left to it.
    if (SameTextTrim(s, QStringLiteral("FlipHorz")))
        return false;
    return YImageObject::IsAnimationCmd(s);
}

// A matched name returns true whatever the control then does. With m_ani null, even these four
// names go to YImageObject.
bool YAnimateImageObject::DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms)
{
    if (TvtAnimateImage *a = m_ani) {
        if (SameTextTrim(aCmd, QStringLiteral("FlipHorz"))) {
            a->FlipHorz();
            return true;
        }
        if (SameTextTrim(aCmd, QStringLiteral("Play"))) {
            a->SetPlay(true);
            return true;
        }
        if (SameTextTrim(aCmd, QStringLiteral("Pause"))) {
            a->Pause();
            return true;
        }
        if (SameTextTrim(aCmd, QStringLiteral("Stop"))) {
            a->Stop();
            return true;
        }
    }
    // "FlipReset" reads the frames again, as for any picture.
    return YImageObject::DoControlCmd(Sender, aCmd, pms);
}

KindDescriptor YAnimateImage::Describe()
{
    KindDescriptor d = KindDescriptor::Of<YAnimateImage>(QStringLiteral("AnimateImage"));
    d.icon = QStringLiteral("Controls/AnimateImage.png");
    d.boxPlace = 5;
    d.sizesItself = true;
    d.frames = {QStringLiteral("TFmAnimateImage"), QStringLiteral("TFmAnimateImageSetting"), QStringLiteral("TFmOverlayImg")};
    return d;
}

} // namespace vt::scene
