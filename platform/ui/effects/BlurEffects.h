// The blurs. Each replaces the control's painting with the blurred picture
// and widens its rectangle by the blur's reach, so the soft edge is not cut.
#pragma once

#include "platform/ui/effects/Effect.h"

namespace vt::ui {

// Gaussian blur; Softness 1 is a deviation of ten local units.
class BlurEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double Softness READ softness WRITE setSoftness)

public:
    explicit BlurEffect(QObject *parent = nullptr);

    double softness() const { return m_softness; }
    void setSoftness(double v);

    bool isNeutral() const override { return m_softness <= 0.0; }
    QRectF outputRect(const QRectF &source) const override;
    void process(EffectVisual &visual) const override;

private:
    double m_softness = 0.3;
};

// The parameter shared by the radial, box and directional blurs.
class AmountBlurEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double BlurAmount READ blurAmount WRITE setBlurAmount)

public:
    double blurAmount() const { return m_amount; }
    void setBlurAmount(double v);

    bool isNeutral() const override { return m_amount <= 0.0; }

protected:
    explicit AmountBlurEffect(QObject *parent);

private:
    double m_amount = 1.0;
};

// Zoom blur: streaks running out from the centre of the control, longer
// toward its edges; BlurAmount 1 spreads each point over 10% of its
// distance from the centre.
class RadialBlurEffect : public AmountBlurEffect
{
    Q_OBJECT

public:
    explicit RadialBlurEffect(QObject *parent = nullptr);

    QRectF outputRect(const QRectF &source) const override;
    void process(EffectVisual &visual) const override;

private:
    double spread() const;
};

// A flat box of radius 4 local units per unit of BlurAmount.
class BoxBlurEffect : public AmountBlurEffect
{
    Q_OBJECT

public:
    explicit BoxBlurEffect(QObject *parent = nullptr);

    QRectF outputRect(const QRectF &source) const override;
    void process(EffectVisual &visual) const override;
};

// Motion blur along Angle (degrees clockwise from the x axis), 10 local
// units long per unit of BlurAmount.
class DirectionalBlurEffect : public AmountBlurEffect
{
    Q_OBJECT
    Q_PROPERTY(double Angle READ angle WRITE setAngle)

public:
    explicit DirectionalBlurEffect(QObject *parent = nullptr);

    double angle() const { return m_angle; }
    void setAngle(double degrees);

    QRectF outputRect(const QRectF &source) const override;
    void process(EffectVisual &visual) const override;

private:
    double m_angle = 0.0;
};

} // namespace vt::ui
