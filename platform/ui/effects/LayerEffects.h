// Effects that add a layer beside the control's own painting: the outer and
// inner glow, the drop shadow and the reflection. Lengths are in the
// control's local units; Softness maps to a blur deviation of ten units per
// unit of softness.
#pragma once

#include "platform/ui/effects/Effect.h"

#include <QColor>

namespace vt::ui {

// A halo of GlowColor around the control's outline, behind it.
class GlowEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double Softness READ softness WRITE setSoftness)
    Q_PROPERTY(double Opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(QColor GlowColor READ glowColor WRITE setGlowColor)

public:
    explicit GlowEffect(QObject *parent = nullptr);

    double softness() const { return m_softness; }
    void setSoftness(double v);
    double opacity() const { return m_opacity; }
    void setOpacity(double v);
    QColor glowColor() const { return m_colour; }
    void setGlowColor(const QColor &c);

    EffectStyles paintStyle() const override { return {}; }
    QRectF outputRect(const QRectF &source) const override;
    void process(EffectVisual &visual) const override;

protected:
    // Deviation of the glow's blur, local units.
    double sigma() const;
    // The colour with Opacity folded into its alpha.
    QColor paintColour() const;

private:
    double m_softness = 0.4;
    double m_opacity = 0.9;
    QColor m_colour = QColor(255, 0, 0);
};

// The glow inside the outline, over the control: strongest at the edges,
// fading toward the middle.
class InnerGlowEffect : public GlowEffect
{
    Q_OBJECT

public:
    explicit InnerGlowEffect(QObject *parent = nullptr);

    EffectStyles paintStyle() const override { return EffectStyle::AfterPaint; }
    QRectF outputRect(const QRectF &source) const override { return source; }
    void process(EffectVisual &visual) const override;
};

// A blurred silhouette of ShadowColor, Distance units away in Direction
// (degrees clockwise from the x axis, so 45 falls to the lower right).
class ShadowEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double Softness READ softness WRITE setSoftness)
    Q_PROPERTY(double Opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(QColor ShadowColor READ shadowColor WRITE setShadowColor)
    Q_PROPERTY(double Distance READ distance WRITE setDistance)
    Q_PROPERTY(double Direction READ direction WRITE setDirection)

public:
    explicit ShadowEffect(QObject *parent = nullptr);

    double softness() const { return m_softness; }
    void setSoftness(double v);
    double opacity() const { return m_opacity; }
    void setOpacity(double v);
    QColor shadowColor() const { return m_colour; }
    void setShadowColor(const QColor &c);
    double distance() const { return m_distance; }
    void setDistance(double v);
    double direction() const { return m_direction; }
    void setDirection(double degrees);

    // Where the shadow lies relative to the control, local units.
    QPointF shift() const;

    EffectStyles paintStyle() const override { return {}; }
    QRectF outputRect(const QRectF &source) const override;
    QPointF offset(const QRectF &source) const override;
    void process(EffectVisual &visual) const override;

private:
    double m_softness = 0.3;
    double m_opacity = 0.6;
    QColor m_colour = QColor(0, 0, 0);
    double m_distance = 3.0;
    double m_direction = 45.0;
};

// A mirror image under the control: its lower Length (a fraction of the
// height) flipped, Offset units below its bottom edge, fading from Opacity
// to nothing.
class ReflectionEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(int Offset READ reflectionOffset WRITE setReflectionOffset)
    Q_PROPERTY(double Opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(double Length READ length WRITE setLength)

public:
    explicit ReflectionEffect(QObject *parent = nullptr);

    int reflectionOffset() const { return m_offset; }
    void setReflectionOffset(int v);
    double opacity() const { return m_opacity; }
    void setOpacity(double v);
    double length() const { return m_length; }
    void setLength(double v);

    EffectStyles paintStyle() const override { return {}; }
    QRectF outputRect(const QRectF &source) const override;
    void process(EffectVisual &visual) const override;

private:
    QRectF mirrorRect(const QRectF &source) const;

    int m_offset = 0;
    double m_opacity = 0.6;
    double m_length = 0.5;
};

} // namespace vt::ui
