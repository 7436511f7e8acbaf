// The framework's standard controls: a plain container, a rectangle shape
// with fill and stroke, and a text control.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/KeptShape.h"
#include "platform/ui/TextLayout.h"

namespace vt::ui {

// A plain container; it does not take the mouse itself.
class Layout : public Control
{
    Q_OBJECT
public:
    explicit Layout(QObject *owner = nullptr);
};

// What a kind of rectangle fills and outlines with while nothing has changed
// its fill or its stroke. Kinds keep one each for all their rectangles.
class RectanglePaint
{
public:
    RectanglePaint(BrushKind fillKind, QRgb fill, BrushKind strokeKind, QRgb stroke);

    const Brush &fill() const { return m_fill; }
    const StrokeBrush &stroke() const { return m_stroke; }

private:
    Brush m_fill;
    StrokeBrush m_stroke;
};

// A rectangle filled with Fill and outlined with Stroke; the outline lies
// inside the local rectangle (the shape is inset by half its thickness).
class Rectangle : public Control
{
    Q_OBJECT
    Q_PROPERTY(vt::ui::Brush *Fill READ fill CONSTANT)
    Q_PROPERTY(vt::ui::StrokeBrush *Stroke READ stroke CONSTANT)
    Q_PROPERTY(qreal XRadius READ xRadius WRITE setXRadius)
    Q_PROPERTY(qreal YRadius READ yRadius WRITE setYRadius)
    Q_PROPERTY(vt::ui::Corners Corners READ corners WRITE setCorners)
    Q_PROPERTY(vt::ui::CornerType CornerType READ cornerType WRITE setCornerType)
    Q_PROPERTY(vt::ui::Sides Sides READ sides WRITE setSides)
public:
    // Filled light grey, outlined black.
    explicit Rectangle(QObject *owner = nullptr);

    // The fill and the stroke are made on the first non-const access; until
    // then the const reads answer the kind's defaults. Most pictures never
    // change theirs, and each brush with its gradient and picture is a
    // handful of objects.
    Brush *fill();
    const Brush *fill() const { return m_fill ? m_fill : &m_defaults->fill(); }
    StrokeBrush *stroke();
    const StrokeBrush *stroke() const { return m_stroke ? m_stroke : &m_defaults->stroke(); }
    qreal xRadius() const { return m_xRadius; }
    void setXRadius(qreal r);
    qreal yRadius() const { return m_yRadius; }
    void setYRadius(qreal r);
    vt::ui::Corners corners() const { return m_corners; }
    void setCorners(vt::ui::Corners c);
    vt::ui::CornerType cornerType() const { return m_cornerType; }
    void setCornerType(vt::ui::CornerType t);
    vt::ui::Sides sides() const { return m_sides; }
    void setSides(vt::ui::Sides s);

    // The rectangle the fill and the outline follow.
    QRectF shapeRect() const;
    // The fill and the outline as they are kept between paints.
    const KeptShape &fillShape() const { return m_fillShape; }
    const KeptShape &strokeShape() const { return m_strokeShape; }

protected:
    // A kind with other defaults hands its own; it must outlive the control.
    Rectangle(QObject *owner, const RectanglePaint &defaults);
    void paintContent(QPainter *painter) override;

private:
    const RectanglePaint *m_defaults;
    Brush *m_fill = nullptr;
    StrokeBrush *m_stroke = nullptr;
    qreal m_xRadius = 0;
    qreal m_yRadius = 0;
    vt::ui::Corners m_corners;
    vt::ui::CornerType m_cornerType = vt::ui::CornerType::Round;
    vt::ui::Sides m_sides;
    KeptShape m_fillShape;
    KeptShape m_strokeShape;
};

class Text : public Control
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(vt::ui::Font *Font READ font CONSTANT)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor FontColor READ color WRITE setColor)
    Q_PROPERTY(vt::ui::TextAlign HorzTextAlign READ horzTextAlign WRITE setHorzTextAlign)
    Q_PROPERTY(vt::ui::TextAlign VertTextAlign READ vertTextAlign WRITE setVertTextAlign)
    Q_PROPERTY(vt::ui::TextTrimming Trimming READ trimming WRITE setTrimming)
    Q_PROPERTY(bool WordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)
public:
    explicit Text(QObject *owner = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &t);
    vt::ui::Font *font() const { return m_font; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    TextAlign horzTextAlign() const { return m_hAlign; }
    void setHorzTextAlign(TextAlign a);
    TextAlign vertTextAlign() const { return m_vAlign; }
    void setVertTextAlign(TextAlign a);
    TextTrimming trimming() const { return m_trimming; }
    void setTrimming(TextTrimming t);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    // How often the text was laid out for painting (once per change).
    int layoutCount() const { return m_layout.layouts(); }

protected:
    void paintContent(QPainter *painter) override;

private:
    void textChanged();

    QString m_text;
    vt::ui::Font *m_font;
    QColor m_color = QColor::fromRgba(0xFF000000);
    TextAlign m_hAlign = TextAlign::Center;
    TextAlign m_vAlign = TextAlign::Center;
    TextTrimming m_trimming = TextTrimming::None;
    bool m_wordWrap = true;
    bool m_autoSize = false;
    TextLayoutCache m_layout;
};

// Registers the standard controls by name ("Layout", "Rectangle", "Text")
// in the Control category; safe to call more than once.
void registerStandardControls();

} // namespace vt::ui
