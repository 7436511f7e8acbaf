// The design canvas: a view over the theme's own scene in edit mode.
//
// The scene holds the scroll extent (the scene rectangle), the background
// rectangle centred in it, the design root inside the background (the
// control the edit-mode theme loader builds the theme below, at the theme's
// design size) and the selection frame. The zoom is the design root's scale;
// the background grows with it, and the frame lives on the scaled canvas, so
// its handles keep their size at every zoom.
//
// The canvas also carries its toolbar (zoom buttons, zoom box, options, grid
// switch) and the screen-ratio bar that covers the bottom of the view.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QMimeData;
class QToolButton;

namespace vt::ui {
class Control;
class Layout;
class Rectangle;
class Scene;
class SceneView;
} // namespace vt::ui

namespace vt::scene {
class TvtSelection;
}

namespace designer {

class TDesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit TDesignCanvas(QWidget *parent = nullptr);
    ~TDesignCanvas() override;

    vt::ui::Scene *scene() const { return m_scene.get(); }
    vt::ui::SceneView *view() const { return m_view; }
    vt::ui::Rectangle *rctBg() const { return m_rctBg; }
    vt::ui::Layout *layDesignRoot() const { return m_root; }
    vt::scene::TvtSelection *selectionObj() const { return m_selection; }

    // The toolbar (the form places it) and its parts.
    QWidget *tbarZoom() const { return m_tbarZoom; }
    QToolButton *sbtZoomIn() const { return m_sbtZoomIn; }
    QToolButton *sbtZoomOut() const { return m_sbtZoomOut; }
    QToolButton *sbtZoom() const { return m_sbtZoom; }
    QComboBox *combzoom() const { return m_combzoom; }
    QToolButton *sbtOptDesign() const { return m_sbtOptDesign; }
    QToolButton *sbtDisplayGird() const { return m_sbtDisplayGird; }
    // The screen-ratio bar over the bottom of the view.
    QWidget *tbarRatio() const { return m_tbarRatio; }
    QComboBox *cbbRatio() const { return m_cbbRatio; }
    QToolButton *sbtRemoveRatio() const { return m_sbtRemoveRatio; }

    // The design root's size in theme pixels; zooms to fit.
    void SetDesignScreenSize(int width, int height);
    int screenW() const { return m_w; }
    int screenH() const { return m_h; }

    // ---- zoom ---------------------------------------------------------------
    // "in", "out", "org", "fit" or a percentage such as "150%". aIsResize:
    // the box changed size (a fitted canvas is centred once more).
    void zoom(const QString &flag, bool aIsResize = false);
    // One step larger / smaller, original size, fit.
    void zoomIn() { zoom(QStringLiteral("in")); }
    void zoomOut() { zoom(QStringLiteral("out")); }
    void zoomOrg() { zoom(QStringLiteral("org")); }
    void zoomFit() { zoom(QStringLiteral("fit")); }
    double zoomFactor() const;
    // "fit", "org" or empty.
    QString zoomMode() const { return m_zoomMode; }
    // The box the canvas is seen through (the view's viewport).
    QSize boxSize() const;
    // The scroll extent and the visible part's top left in it.
    QSizeF scrollExtent() const;
    QPoint viewportOrigin() const;
    void setViewportOrigin(QPoint p);

    // ---- hit testing ---------------------------------------------------------
    // The front-most theme object (a control with theme behaviour) under a
    // point of the view's viewport, found as a press would find it (also on
    // the turned content of a 3D layer), the selection frame left aside;
    // null over empty canvas.
    vt::ui::Control *ObjectAtViewPoint(QPoint viewPos) const;
    // A viewport point in the design root's coordinates (theme pixels).
    QPointF ViewPointToDesign(QPoint viewPos) const;

    // ---- what the form does with the canvas ------------------------------------
    // After every zoom: the selection frame follows its object.
    std::function<void()> onZoomed;
    // A press on empty canvas (no theme object under it).
    std::function<void()> onEmptyPress;
    // Drops: accepted when this answers true; then onDrop at a viewport point.
    std::function<bool(const QMimeData *)> canDrop;
    std::function<void(const QMimeData *, QPoint viewPos)> onDrop;
    // The options button and the grid switch.
    std::function<void()> onOptions;
    std::function<void(bool on)> onGridSwitched;
    void setGridShown(bool on);

    void RefreshLang();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateScaleCanvasSize();
    void centreViewport();
    void placeRatioBar();
    void showZoomText();

    std::unique_ptr<vt::ui::Scene> m_scene;
    vt::ui::SceneView *m_view = nullptr;
    vt::ui::Rectangle *m_rctBg = nullptr;
    vt::ui::Layout *m_root = nullptr;
    vt::scene::TvtSelection *m_selection = nullptr;
    QWidget *m_tbarZoom = nullptr;
    QToolButton *m_sbtZoomIn = nullptr;
    QToolButton *m_sbtZoomOut = nullptr;
    QToolButton *m_sbtZoom = nullptr;
    QComboBox *m_combzoom = nullptr;
    QToolButton *m_sbtOptDesign = nullptr;
    QToolButton *m_sbtDisplayGird = nullptr;
    QWidget *m_tbarRatio = nullptr;
    QComboBox *m_cbbRatio = nullptr;
    QToolButton *m_sbtRemoveRatio = nullptr;
    QSizeF m_extent;
    QString m_zoomMode;
    int m_w = 1024;
    int m_h = 768;
    bool m_zoomGuard = false;
};

} // namespace designer
