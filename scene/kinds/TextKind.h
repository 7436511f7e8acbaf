// The "Text" kind: a text control whose "text" member is also its binding
// text, so "${Clock.time}" shows the clock label and is saved as the tag.
#pragma once

#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"
#include "scene/kinds/YRectangleBase.h"

namespace vt::scene {

class YTextObject : public YRectangleBase
{
    Q_OBJECT

public:
    YTextObject(QObject *aOwner, QObject *aObj);
    TvtText *txt() const { return m_txt; }

    void SetProperty(const QString &n, const QVariant &v) override;
    void SavePropertys(JsonNode *js) override;
    // The rectangle's design-size values, then "font.size" (rounded to a
    // whole number): a text scales with the window as its box does.
    void SaveScaleValue() override;

protected:
    void ApplyScaleValue(const QString &key, double value) override;
    void SetBindingValue(const QString &s) override;
    QString BoundValueShown() const override;

private:
    QPointer<TvtText> m_txt;
};

class YText : public YKind<TvtText, YTextObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static KindDescriptor Describe();
};

} // namespace vt::scene
