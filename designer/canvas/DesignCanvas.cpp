#include "designer/canvas/DesignCanvas.h"

#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/SubObjects.h"

#include <QVBoxLayout>

namespace designer {

namespace {

const QColor CanvasBack(40, 40, 40);
// Room around the design root inside the view.
constexpr int CanvasMargin = 20;

} // namespace

TDesignCanvas::TDesignCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scbBg"));
    m_scene = std::make_unique<vt::ui::Scene>();
    m_view = new vt::ui::SceneView(m_scene.get(), this);
    m_view->setObjectName(QStringLiteral("canvasView"));
    m_view->setBackgroundBrush(CanvasBack);
    m_view->setAlignment(Qt::AlignCenter);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_view);

    m_rctBg = new vt::ui::Rectangle;
    m_rctBg->setName(QStringLiteral("rctBg"));
    m_rctBg->fill()->setKind(vt::ui::BrushKind::None);
    m_rctBg->stroke()->setColor(QColor::fromRgba(0xFF505050u));
    m_rctBg->setHitTest(false);
    m_scene->addItem(m_rctBg);
    m_root = new vt::ui::Layout;
    m_root->setName(QStringLiteral("layDesignRoot"));
    m_root->setHitTest(false);
    m_root->setParentControl(m_rctBg);
    SetDesignScreenSize(m_w, m_h);
}

TDesignCanvas::~TDesignCanvas()
{
    m_view->setScene(nullptr);
    // The theme below the root belongs to the loader, which is gone by now.
    delete m_rctBg;
}

void TDesignCanvas::SetDesignScreenSize(int width, int height)
{
    m_w = qMax(1, width);
    m_h = qMax(1, height);
    m_rctBg->setBounds(0, 0, m_w, m_h);
    m_root->setBounds(0, 0, m_w, m_h);
    m_scene->setSceneRect(-CanvasMargin, -CanvasMargin, m_w + 2 * CanvasMargin, m_h + 2 * CanvasMargin);
    zoomFit();
}

void TDesignCanvas::zoomFit()
{
    const QSize area = m_view->viewport()->size();
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const double sx = double(area.width()) / (m_w + 2 * CanvasMargin);
    const double sy = double(area.height()) / (m_h + 2 * CanvasMargin);
    m_zoom = qBound(0.05, qMin(sx, sy), 2.0);
    m_view->setTransform(QTransform::fromScale(m_zoom, m_zoom));
    m_view->centerOn(m_w / 2.0, m_h / 2.0);
}

void TDesignCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    zoomFit();
}

} // namespace designer
