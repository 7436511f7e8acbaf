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

    vt::ui::Brush *Background() const { return m_background; }
    void SetBackground(const vt::ui::Brush *v) { m_background->assign(v); }
    vt::ui::StrokeBrush *Border() const { return m_border; }
    void SetBorder(const vt::ui::StrokeBrush *v) { m_border->assign(v); }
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

    // The background and the border as they are kept between paints.
    const vt::ui::KeptShape &BackgroundShape() const { return m_backgroundShape; }
    const vt::ui::KeptShape &BorderShape() const { return m_borderShape; }

protected:
    void ApplyScaleValue(const QString &key, double value) override;
    bool DoControlCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override;

private:
    void repaintControl();

    vt::ui::Brush *m_background;
    vt::ui::StrokeBrush *m_border;
    vt::ui::Sides m_sides;
    vt::ui::Corners m_corners;
    vt::ui::CornerType m_cornerType = vt::ui::CornerType::Round;
    float m_xRadius = 0;
    float m_yRadius = 0;
    QString m_bitmapSrc;
    vt::ui::KeptShape m_backgroundShape;
    vt::ui::KeptShape m_borderShape;
};

} // namespace vt::scene
