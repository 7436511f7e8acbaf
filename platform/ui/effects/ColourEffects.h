// Effects that change the control's colours pixel by pixel, keeping its
// shape and coverage.
#pragma once

#include "platform/ui/effects/Effect.h"

namespace vt::ui {

// Turns every colour around the colour wheel: Hue -1..1 is -180..180
// degrees, luminance kept.
class HueAdjustEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double Hue READ hue WRITE setHue)

public:
    explicit HueAdjustEffect(QObject *parent = nullptr);

    double hue() const { return m_hue; }
    void setHue(double v);

    bool isNeutral() const override { return m_hue == 0.0; }
    void process(EffectVisual &visual) const override;

private:
    double m_hue = 0.0;
};

// (c - 0.5) * Contrast + 0.5 + Brightness on each colour channel (0..1).
class ContrastEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double Brightness READ brightness WRITE setBrightness)
    Q_PROPERTY(double Contrast READ contrast WRITE setContrast)

public:
    explicit ContrastEffect(QObject *parent = nullptr);

    double brightness() const { return m_brightness; }
    void setBrightness(double v);
    double contrast() const { return m_contrast; }
    void setContrast(double v);

    bool isNeutral() const override { return m_brightness == 0.0 && m_contrast == 1.0; }
    void process(EffectVisual &visual) const override;

private:
    double m_brightness = 0.0;
    double m_contrast = 1.5;
};

// Shades of grey of the same luma.
class MonochromeEffect : public Effect
{
    Q_OBJECT

public:
    explicit MonochromeEffect(QObject *parent = nullptr);

    void process(EffectVisual &visual) const override;
};

} // namespace vt::ui
