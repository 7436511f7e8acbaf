/*
 * Maps a text control's words, font and colour to layout members, with the words doubling as
 * binding text. SetProperty writes the raw text to both the control and the binding source; a
 * bound value later replaces only what the control shows, so saving can still write the tags. The
 * font size also takes part in window scaling, through the table of design-size values that
 * YRectangleBase fills first.
 */
#include "scene/kinds/TextKind.h"

#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/CheckedNumber.h"

namespace vt::scene {

YTextObject::YTextObject(QObject *aOwner, QObject *aObj)
    : YRectangleBase(aOwner, aObj), m_txt(qobject_cast<TvtText *>(aObj))
{
}

void YTextObject::SetProperty(const QString &n, const QVariant &v)
{
    TvtText *t = m_txt;
    if (t && SameTextTrim(n, QStringLiteral("font.style"))) {
        t->font()->setStyle(ui::FontStyles(TextToFontStyles(v.toString())));
        return;
    }
    if (t && SameTextTrim(n, QStringLiteral("font.color"))) {
        // Opaque black is the fallback colour, the same one that SavePropertys gives as its
        // default.
        t->setColor(QColor::fromRgba(TextToColorTrim(v.toString(), 0xFF000000u)));
        return;
    }
    if (t && SameTextTrim(n, QStringLiteral("font.size"))) {
        double d = 0;
        // Text is parsed, other types are converted. "14.5" gives 14.5 and goes on to the check
        // below; "big" fails to parse, so the member falls through to YRectangleBase.
        if (v.typeId() == QMetaType::QString ? TryTextToFloat(v.toString().trimmed(), d) : (d = v.toDouble(), true)) {
            // A font has a size above 0; none is drawn a screen high.
            if (const auto size = ui::CheckedNumber(d, 1, ui::kMaxFontSize, u"font.size"))
                t->font()->setSize(*size);
            return;
        }
    }
    if (t && SameTextTrim(n, QStringLiteral("text"))) {
        t->setText(v.toString());
        SetBindingDataSource(v.toString());
        return;
    }
    YRectangleBase::SetProperty(n, v);
}

void YTextObject::SavePropertys(JsonNode *js)
{
    if (TvtText *t = m_txt; js && t) {
        const QString binding = GetBindingDataSource();
        // The tags win over the words on show, otherwise a save would freeze the last bound value
        // into the layout.
        SetJsonStr(js, QStringLiteral("text"), HasBindingTags(binding) ? binding : t->text(), QString());
        SetJsonStr(js, QStringLiteral("font.family"), t->font()->family(), QString());
        SetJsonFloat(js, QStringLiteral("font.size"), float(t->font()->size()), 12);
        SetJsonStr(js, QStringLiteral("font.color"), AlphaColorToText(t->color().rgba()), QStringLiteral("0,0,0,255"));
        SetJsonStr(js, QStringLiteral("font.style"), FontStylesToText(int(t->font()->style())), QString());
        SetJsonInt(js, QStringLiteral("hAlign"), t->hAlign(), 0);
        SetJsonInt(js, QStringLiteral("vAlign"), t->vAlign(), 0);
        SetJsonInt(js, QStringLiteral("trimming"), int(t->trimming()), 0);
    }
    YRectangleBase::SavePropertys(js);
}

// The base goes first and enters the box's values; the size then joins the same table, for example
// 12.4 as 12.
void YTextObject::SaveScaleValue()
{
    YRectangleBase::SaveScaleValue();
    if (TvtText *t = m_txt)
        scaleValues().insert(QStringLiteral("font.size"), double(RoundHalfEven(t->font()->size())));
}

void YTextObject::ApplyScaleValue(const QString &key, double value)
{
    if (TvtText *t = m_txt; t && SameTextTrim(key, QStringLiteral("font.size"))) {
        // A scaled size of 0 or less leaves the font as it is, yet the key counts as handled and
        // does not reach the base.
        if (value > 0)
            t->font()->setSize(value);
        return;
    }
    YRectangleBase::ApplyScaleValue(key, value);
}

void YTextObject::SetBindingValue(const QString &s)
{
    YRectangleBase::SetBindingValue(s);
    if (TvtText *t = m_txt)
        t->setText(s);
}

// Reads the control's present text instead of remembering the last bound value; empty once the
// control is gone.
QString YTextObject::BoundValueShown() const
{
    // A script or the saved settings may write the text over the binding.
    return m_txt ? m_txt->text() : QString();
}

KindDescriptor YText::Describe()
{
    KindDescriptor d = KindDescriptor::Of<YText>(QStringLiteral("Text"));
    d.icon = QStringLiteral("Controls/Text.png");
    d.boxPlace = 2;
    // Light on the canvas's dark ground, and as wide and high as its words
    // at any size instead of vanishing out of a small box.
    d.nameMember = QStringLiteral("text");
    // The colour is spelled out because a text without one is taken as opaque black, the default
    // in SavePropertys.
    d.newMembers = {{QStringLiteral("height"), 22},
                    {QStringLiteral("width"), 100},
                    {QStringLiteral("font.color"), QStringLiteral("255,255,255,255")},
                    {QStringLiteral("autoSize"), true},
                    {QStringLiteral("wordWrap"), false}};
    d.sizesItself = true;
    d.frames = {QStringLiteral("TfmText"), QStringLiteral("TFmTextFormat")};
    return d;
}

} // namespace vt::scene
