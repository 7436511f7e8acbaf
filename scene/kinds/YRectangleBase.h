// The behaviour of every visual kind: a background, a border and rounded
// corners drawn behind and over the control, with their layout members, and
// the 3D commands ("flip3d", "MoveZ") that only a 3D layer acts on.
//
// Drawing order: the control's painting event fills the background, the
// control paints its content, then its paint event draws the border (and in
// the designer the object's outline under it). A 3D layer's background is
// the fill of its content layer, so it only draws the border.
#pragma once

#include "platform/ui/KeptShape.h"
#include "platform/ui/SubObjects.h"
#include "platform/ui/UiTypes.h"
#include "scene/YControlBase.h"

#include <memory>

namespace vt::scene {

class YRectangleBase : public YControlBase
{
    Q_OBJECT
    Q_PROPERTY(vt::ui::Brush *Background READ Background CONSTANT)
    Q_PROPERTY(vt::ui::StrokeBrush *Border READ Border CONSTANT)
    Q_PROPERTY(vt::ui::Sides Sides READ Sides WRITE SetSides)
    Q_PROPERTY(vt::ui::Corners Corners READ Corners WRITE SetCorners)
    Q_PROPERTY(vt::ui::CornerType CornerType READ CornerType WRITE SetCornerType)
    Q_PROPERTY(float xRadius READ xRadius WRITE SetxRadius)
    Q_PROPERTY(float yRadius READ yRadius WRITE SetyRadius)
    Q_PROPERTY(QString BackgroundBitmapSrc READ BackgroundBitmapSrc WRITE SetBackgroundBitmapSrc)

public:
    YRectangleBase(QObject *aOwner, QObject *aObj);
    ~YRectangleBase() override;

    // The background and the border are made when first asked for: most
    // objects show neither, and each brush with its gradient and picture
    // is a handful of objects. Until then they draw nothing, as a brush of
    // kind none does.
    vt::ui::Brush *Background() const;
    void SetBackground(const vt::ui::Brush *v) { Background()->assign(v); }
    vt::ui::StrokeBrush *Border() const;
    void SetBorder(const vt::ui::StrokeBrush *v) { Border()->assign(v); }
    vt::ui::Sides Sides() const { return m_sides; }
    void SetSides(vt::ui::Sides v) { m_sides = v; }
    vt::ui::Corners Corners() const { return m_corners; }
    void SetCorners(vt::ui::Corners v);
    vt::ui::CornerType CornerType() const { return m_cornerType; }
    void SetCornerType(vt::ui::CornerType v);
    float xRadius() const { return m_xRadius; }
    void SetxRadius(float v);
    float yRadius() const { return m_yRadius; }
    void SetyRadius(float v);
    QString BackgroundBitmapSrc() const { return m_bitmapSrc; }
    // A missing file leaves a 1 by 1 bitmap.
    void SetBackgroundBitmapSrc(const QString &v);

    void LoadPropertys() override;
    void SetProperty(const QString &n, const QVariant &v) override;
    void SavePropertys(JsonNode *js) override;
    void OnConPainting(QObject *Sender, QPainter *Canvas, const QRectF &ARect) override;
    void OnConPaint(QObject *Sender, QPainter *Canvas, const QRectF &ARect) override;

    // The control's design-size values, then the corner radii and the
    // border thickness under their layout names ("corner.xRadius",
    // "corner.yRadius", "border.size"), which scale with the window as the
    // geometry does (see YObjectBase).
    void SaveScaleValue() override;

    // The background and the border as they are kept between paints (a
    // shape that keeps nothing while the brush has not been made).
    const vt::ui::KeptShape &BackgroundShape() const;
    const vt::ui::KeptShape &BorderShape() const;

protected:
    void ApplyScaleValue(const QString &key, double value) override;
    bool DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override;

private:
    void repaintControl();

    // Each brush with what keeps its shape between paints.
    struct RBackground;
    struct RBorder;

    mutable std::unique_ptr<RBackground> m_background;
    mutable std::unique_ptr<RBorder> m_border;
    // The border's thickness while it has not been made (scaling sets it).
    qreal m_borderThickness = 1;
    vt::ui::Sides m_sides;
    vt::ui::Corners m_corners;
    vt::ui::CornerType m_cornerType = vt::ui::CornerType::Round;
    float m_xRadius = 0;
    float m_yRadius = 0;
    QString m_bitmapSrc;
};

} // namespace vt::scene
