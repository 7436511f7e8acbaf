// Effects that restyle the control's picture: mosaic, pencil drawings and a
// wave distortion.
#pragma once

#include "platform/ui/effects/Effect.h"

namespace vt::ui {

// Flat square blocks of the mean colour, BlockCount of them across the
// control's width.
class PixelateEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double BlockCount READ blockCount WRITE setBlockCount)

public:
    explicit PixelateEffect(QObject *parent = nullptr);

    double blockCount() const { return m_count; }
    void setBlockCount(double v);

    void process(EffectVisual &visual) const override;

private:
    double m_count = 3.0;
};

// A grey pencil sketch on paper: outlines drawn where the picture's
// brightness changes, BrushSize the width of the lines (local units).
class PaperSketchEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double BrushSize READ brushSize WRITE setBrushSize)

public:
    explicit PaperSketchEffect(QObject *parent = nullptr);

    double brushSize() const { return m_brush; }
    void setBrushSize(double v);

    void process(EffectVisual &visual) const override;

private:
    double m_brush = 3.0;
};

// Coloured pencil: the picture's colours laid down in diagonal strokes of
// twice BrushSize in length, with darkened outlines.
class PencilStrokeEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double BrushSize READ brushSize WRITE setBrushSize)

public:
    explicit PencilStrokeEffect(QObject *parent = nullptr);

    double brushSize() const { return m_brush; }
    void setBrushSize(double v);

    void process(EffectVisual &visual) const override;

private:
    double m_brush = 5.0;
};

// Rows sway sideways (and columns a little up and down) along a sine of
// wavelength WaveSize; Time moves the wave along (local units).
class WaveEffect : public Effect
{
    Q_OBJECT
    Q_PROPERTY(double Time READ time WRITE setTime)
    Q_PROPERTY(double WaveSize READ waveSize WRITE setWaveSize)

public:
    explicit WaveEffect(QObject *parent = nullptr);

    double time() const { return m_time; }
    void setTime(double v);
    double waveSize() const { return m_size; }
    void setWaveSize(double v);

    QRectF outputRect(const QRectF &source) const override;
    void process(EffectVisual &visual) const override;

private:
    double amplitude() const { return m_size / 14.0; }

    double m_time = 0.0;
    double m_size = 64.0;
};

} // namespace vt::ui
