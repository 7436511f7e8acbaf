// The visual controls of the "Text", "Layer" and "Layer3D" kinds, and the
// designer's selection frame.
#pragma once

#include "platform/ui/Shapes.h"

#include <QGraphicsTransform>
#include <QPointer>

namespace vt::scene {

// A text with font-style switches and a three-by-three alignment as plain
// numbers. hAlign and vAlign: 0 centre, 1 leading (left, top), 2 trailing
// (right, bottom). Writing any of the nine IsAlign* switches, whatever the
// value, moves the text to its position; reading one tells whether the text
// stands there.
class TvtText : public vt::ui::Text
{
    Q_OBJECT
    Q_PROPERTY(bool IsBold READ IsBold WRITE SetIsBold)
    Q_PROPERTY(bool IsItalic READ IsItalic WRITE SetIsItalic)
    Q_PROPERTY(bool IsUnderLine READ IsUnderLine WRITE SetIsUnderLine)
    Q_PROPERTY(bool IsStrikeOut READ IsStrikeOut WRITE SetIsStrikeOut)
    Q_PROPERTY(bool IsAlignTopLeft READ IsAlignTopLeft WRITE SetIsAlignTopLeft)
    Q_PROPERTY(bool IsAlignTopCenter READ IsAlignTopCenter WRITE SetIsAlignTopCenter)
    Q_PROPERTY(bool IsAlignTopRight READ IsAlignTopRight WRITE SetIsAlignTopRight)
    Q_PROPERTY(bool IsAlignCenterLeft READ IsAlignCenterLeft WRITE SetIsAlignCenterLeft)
    Q_PROPERTY(bool IsAlignCenter READ IsAlignCenter WRITE SetIsAlignCenter)
    Q_PROPERTY(bool IsAlignCenterRight READ IsAlignCenterRight WRITE SetIsAlignCenterRight)
    Q_PROPERTY(bool IsAlignBottomLeft READ IsAlignBottomLeft WRITE SetIsAlignBottomLeft)
    Q_PROPERTY(bool IsAlignBottomCenter READ IsAlignBottomCenter WRITE SetIsAlignBottomCenter)
    Q_PROPERTY(bool IsAlignBottomRight READ IsAlignBottomRight WRITE SetIsAlignBottomRight)
    Q_PROPERTY(int hAlign READ hAlign WRITE SethAlign)
    Q_PROPERTY(int vAlign READ vAlign WRITE SetvAlign)

public:
    explicit TvtText(QObject *aOwner = nullptr);

    bool IsBold() const { return hasStyle(vt::ui::FontStyle::Bold); }
    void SetIsBold(bool on) { setStyle(vt::ui::FontStyle::Bold, on); }
    bool IsItalic() const { return hasStyle(vt::ui::FontStyle::Italic); }
    void SetIsItalic(bool on) { setStyle(vt::ui::FontStyle::Italic, on); }
    bool IsUnderLine() const { return hasStyle(vt::ui::FontStyle::Underline); }
    void SetIsUnderLine(bool on) { setStyle(vt::ui::FontStyle::Underline, on); }
    bool IsStrikeOut() const { return hasStyle(vt::ui::FontStyle::StrikeOut); }
    void SetIsStrikeOut(bool on) { setStyle(vt::ui::FontStyle::StrikeOut, on); }

    bool IsAlignTopLeft() const { return isAt(1, 1); }
    void SetIsAlignTopLeft(bool) { moveTo(1, 1); }
    bool IsAlignTopCenter() const { return isAt(1, 0); }
    void SetIsAlignTopCenter(bool) { moveTo(1, 0); }
    bool IsAlignTopRight() const { return isAt(1, 2); }
    void SetIsAlignTopRight(bool) { moveTo(1, 2); }
    bool IsAlignCenterLeft() const { return isAt(0, 1); }
    void SetIsAlignCenterLeft(bool) { moveTo(0, 1); }
    bool IsAlignCenter() const { return isAt(0, 0); }
    void SetIsAlignCenter(bool) { moveTo(0, 0); }
    bool IsAlignCenterRight() const { return isAt(0, 2); }
    void SetIsAlignCenterRight(bool) { moveTo(0, 2); }
    bool IsAlignBottomLeft() const { return isAt(2, 1); }
    void SetIsAlignBottomLeft(bool) { moveTo(2, 1); }
    bool IsAlignBottomCenter() const { return isAt(2, 0); }
    void SetIsAlignBottomCenter(bool) { moveTo(2, 0); }
    bool IsAlignBottomRight() const { return isAt(2, 2); }
    void SetIsAlignBottomRight(bool) { moveTo(2, 2); }

    int hAlign() const { return int(horzTextAlign()); }
    void SethAlign(int a);
    int vAlign() const { return int(vertTextAlign()); }
    void SetvAlign(int a);

private:
    bool hasStyle(vt::ui::FontStyle s) const;
    void setStyle(vt::ui::FontStyle s, bool on);
    bool isAt(int v, int h) const { return vAlign() == v && hAlign() == h; }
    void moveTo(int v, int h)
    {
        SetvAlign(v);
        SethAlign(h);
    }
};

// The container of a "Layer" object's children.
class TvtLayer : public vt::ui::Layout
{
    Q_OBJECT
public:
    explicit TvtLayer(QObject *aOwner = nullptr);
};

// Three angles or coordinates (X, Y, Z); text form "x,y,z".
class Position3D : public vt::ui::SubObject
{
    Q_OBJECT
    Q_PROPERTY(qreal X READ x WRITE setX)
    Q_PROPERTY(qreal Y READ y WRITE setY)
    Q_PROPERTY(qreal Z READ z WRITE setZ)
public:
    explicit Position3D(QObject *parent = nullptr);

    qreal x() const { return m_x; }
    qreal y() const { return m_y; }
    qreal z() const { return m_z; }
    void setX(qreal v) { set(v, m_y, m_z); }
    void setY(qreal v) { set(m_x, v, m_z); }
    void setZ(qreal v) { set(m_x, m_y, v); }
    void set(qreal x, qreal y, qreal z);

    bool assignText(const QString &text) override;
    QString toText() const override;
    bool assign(const SubObject *other) override;

private:
    qreal m_x = 0, m_y = 0, m_z = 0;
};

class TLayer3DContent;

// Applies a content layer's projection to it, and so to its children.
class ContentProjection : public QGraphicsTransform
{
    Q_OBJECT
public:
    explicit ContentProjection(TLayer3DContent *content);
    void applyTo(QMatrix4x4 *matrix) const override;
    QTransform transform() const { return m_t; }
    void setTransform(const QTransform &t);

private:
    QTransform m_t;
};

// The one content layer of a 3D layer: a plane that covers its viewport at
// rest, turns about its centre and moves in depth. Its fill and its
// children are seen through the projection, for painting and for the mouse.
class TLayer3DContent : public vt::ui::Control
{
    Q_OBJECT
    Q_PROPERTY(vt::ui::Brush *Fill READ fill CONSTANT)
    Q_PROPERTY(vt::scene::Position3D *RotationAngle READ rotation3D CONSTANT)
    Q_PROPERTY(qreal Z_axis READ depth WRITE setDepth)

public:
    explicit TLayer3DContent(QObject *aOwner = nullptr);

    vt::ui::Brush *fill() const { return m_fill; }
    Position3D *rotation3D() const { return m_rotation; }
    qreal depth() const { return m_depth; }
    void setDepth(qreal z);

    // Whether the plane can be seen (not edge-on, not behind the camera).
    bool isProjectionShown() const { return m_shown; }
    QTransform projection() const { return m_projection->transform(); }
    void updateProjection();

protected:
    void paintContent(QPainter *painter) override;
    void resized() override;

private:
    vt::ui::Brush *m_fill;
    Position3D *m_rotation;
    ContentProjection *m_projection;
    qreal m_depth = 0;
    bool m_shown = true;
};

// A 3D viewport inside the 2D scene. Every child control added to it lives
// on its content layer and turns with it; effects and animations (QObject
// children) stay with the viewport. The viewport clips what the content
// shows and is transparent itself.
class TVtLayer3D : public vt::ui::Control
{
    Q_OBJECT
    Q_PROPERTY(vt::scene::TLayer3DContent *Content READ Content CONSTANT)
    Q_PROPERTY(vt::scene::Position3D *RotationAngle READ RotationAngle CONSTANT)
    Q_PROPERTY(qreal Z_axis READ Z_axis WRITE SetZ_axis)

public:
    explicit TVtLayer3D(QObject *aOwner = nullptr);
    ~TVtLayer3D() override;

    TLayer3DContent *Content() const { return m_content.data(); }
    // The content layer's three angles; writing copies into them.
    Position3D *RotationAngle() const;
    void SetRotationAngle(qreal x, qreal y, qreal z);
    qreal Z_axis() const { return m_content ? m_content->depth() : 0; }
    void SetZ_axis(qreal z);

    // Fits the content layer to the viewport; after loading as after resizing.
    void Loaded() { FitContent(); }
    void FitContent();

protected:
    void resized() override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QPointer<TLayer3DContent> m_content;
    bool m_routing = false;
};

// The designer's selection frame: moved by dragging it, resized by its grab
// handles. With HideSelection it shows a dashed outline only and cannot be
// resized. Pressing, moving and releasing reach the usual mouse signals
// after the frame has followed the mouse.
class TvtSelection : public vt::ui::Control
{
    Q_OBJECT
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(qreal GripSize READ GripSize WRITE SetGripSize)
    Q_PROPERTY(qreal MinSize READ MinSize WRITE SetMinSize)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
    Q_PROPERTY(QObject *TagObject READ TagObject WRITE SetTagObject)

public:
    explicit TvtSelection(QObject *aOwner = nullptr);

    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool on);
    qreal GripSize() const { return m_gripSize; }
    void SetGripSize(qreal v);
    qreal MinSize() const { return m_minSize; }
    void SetMinSize(qreal v) { m_minSize = std::max<qreal>(0, v); }
    bool Proportional() const { return m_proportional; }
    void SetProportional(bool on) { m_proportional = on; }
    QObject *TagObject() const { return m_tagObject.data(); }
    void SetTagObject(QObject *o) { m_tagObject = o; }

    // The handle under a local point: 0 none, else 1..8 clockwise from the
    // top left corner.
    int handleAt(QPointF local) const;

    // The press ends without its release (a dialog opened by a double
    // click takes the release): the frame no longer follows the pointer.
    void CancelPress();

    void mouseDown(vt::ui::MouseButton button, vt::ui::ShiftState shift, QPointF local) override;
    void mouseMove(vt::ui::ShiftState shift, QPointF local) override;
    void mouseUp(vt::ui::MouseButton button, vt::ui::ShiftState shift, QPointF local) override;

Q_SIGNALS:
    // The frame moved or changed size by the mouse.
    void onTrack();

protected:
    void paintContent(QPainter *painter) override;
    qreal paintOverhang() const override { return m_gripSize + 1; }

private:
    QList<QPointF> handleCentres() const;

    QPointer<QObject> m_tagObject;
    qreal m_gripSize = 5;
    qreal m_minSize = 10;
    bool m_hideSelection = false;
    bool m_proportional = false;
    int m_dragHandle = -1; // -1 no drag, 0 moving, 1..8 resizing
    QPointF m_downParent;
    QRectF m_downBounds;
};

} // namespace vt::scene
