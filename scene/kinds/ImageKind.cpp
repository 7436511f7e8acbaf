/*
 * Ties a picture control to the layout's "src" and "overlaySrc" members, to binding text and to
 * the flip commands. The text of "src" goes two ways: resolved to a full path for the control, and
 * unchanged as the binding source. Saving chooses between the two again. Whatever is not the
 * picture's own falls through to YRectangleBase, as does everything once the control is gone.
 */
#include "scene/kinds/ImageKind.h"

#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"

namespace vt::scene {

YImageObject::YImageObject(QObject *aOwner, QObject *aObj)
    : YRectangleBase(aOwner, aObj), m_img(qobject_cast<TvtImage *>(aObj))
{
}

void YImageObject::SetProperty(const QString &n, const QVariant &v)
{
    if (TvtImage *i = m_img; i && SameTextTrim(n, QStringLiteral("src"))) {
        i->SetSrc(FullPath(v.toString()));
        SetBindingDataSource(v.toString());
        return;
    }
    YRectangleBase::SetProperty(n, v);
}

void YImageObject::SavePropertys(JsonNode *js)
{
    if (TvtImage *i = m_img; js && i) {
        // A source with binding tags is saved as the tags, since the control then holds only the
        // value they last gave. A plain one is saved as the control's path, shortened to undo the
        // FullPath of SetProperty.
        const QString binding = GetBindingDataSource();
        SetJsonStr(js, QStringLiteral("src"), HasBindingTags(binding) ? binding : ShortPath(i->Src()), QString());
        SetJsonStr(js, QStringLiteral("overlaySrc"), ShortPath(i->OverlaySrc()), QString());
        SetJsonInt(js, QStringLiteral("wrapMode"), int(i->WrapMode()), 2);
        SetJsonInt(js, QStringLiteral("hAlign"), int(i->hAlign()), 0);
        SetJsonInt(js, QStringLiteral("vAlign"), int(i->vAlign()), 0);
    }
    YRectangleBase::SavePropertys(js);
}

QString YImageObject::GetCmdList()
{
    QString list = YRectangleBase::GetCmdList();
    AppendLine(list, QStringLiteral("FlipHorz"));
    AppendLine(list, QStringLiteral("FlipReset"));
    return list;
}

bool YImageObject::DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms)
{
    TvtImage *i = m_img;
    if (i && SameTextTrim(aCmd, QStringLiteral("FlipHorz"))) {
        i->Bitmap()->flipHorizontal();
        // The bitmap is changed behind the control's back, so the control has to be told.
        i->DoChanged();
        return true;
    }
    if (i && SameTextTrim(aCmd, QStringLiteral("FlipReset"))) {
        i->ReloadSrc();
        return true;
    }
    return YRectangleBase::DoControlCmd(Sender, aCmd, pms);
}

void YImageObject::SetBindingValue(const QString &s)
{
    if (TvtImage *i = m_img)
        i->SetSrc(s);
}

QString YImageObject::BoundValueShown() const
{
    return m_img ? m_img->Src() : QString();
}

KindDescriptor YImage::Describe()
{
    KindDescriptor d = KindDescriptor::Of<YImage>(QStringLiteral("Image"));
    d.icon = QStringLiteral("Controls/Image.png");
    d.boxPlace = 1;
    d.sizesItself = true;
    d.frames = {QStringLiteral("TFmImage"), QStringLiteral("TFmImageAlign"), QStringLiteral("TFmOverlayImg")};
    return d;
}

} // namespace vt::scene
