// The design canvas: a view over the theme's own scene in edit mode. The
// background rectangle holds the design root, the control the edit-mode
// theme loader builds the theme below, at the theme's design size; the view
// scales the whole to fit (zoom and the selection frame come with the canvas
// tools).
#pragma once

#include <QWidget>

#include <memory>

namespace vt::ui {
class Layout;
class Rectangle;
class Scene;
class SceneView;
} // namespace vt::ui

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

    // The design root's size in theme pixels.
    void SetDesignScreenSize(int width, int height);
    int screenW() const { return m_w; }
    int screenH() const { return m_h; }
    // The view's scale that shows the whole design root.
    void zoomFit();
    double zoomFactor() const { return m_zoom; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<vt::ui::Scene> m_scene;
    vt::ui::SceneView *m_view = nullptr;
    vt::ui::Rectangle *m_rctBg = nullptr;
    vt::ui::Layout *m_root = nullptr;
    int m_w = 1024;
    int m_h = 768;
    double m_zoom = 1.0;
};

} // namespace designer
