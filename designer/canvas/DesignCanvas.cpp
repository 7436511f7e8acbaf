/*
 * Shows the theme being designed in a view that can be zoomed and scrolled, and reports empty
 * presses, drops and zoom changes through callbacks. The scene holds a background rectangle with
 * two children: the root, which is scaled and carries the theme, and the selection frame, which is
 * not scaled. zoom() scales the root, refits the rectangle and the scroll extent to it and then
 * places the viewport, in that order, because each step reads the result of the one before.
 * m_zoomMode remembers the kind of the last zoom, so that a resize knows whether to fit again or
 * keep the scale.
 */
#include "designer/canvas/DesignCanvas.h"

#include "designer/FocusFrame.h"
#include "designer/canvas/Zoom.h"
#include "foundation/Lang.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/SubObjects.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"

#include <cmath>

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace designer {

namespace {

const QColor CanvasBack(40, 40, 40);
constexpr int RatioBarHeight = 30;

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setAutoRaise(true);
    // Without focus the tool buttons leave the keyboard with the canvas when they are clicked.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TDesignCanvas::TDesignCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("scbBg"));
    m_scene = std::make_unique<vt::ui::Scene>();
    m_view = new vt::ui::SceneView(m_scene.get(), this);
    m_view->setObjectName(QStringLiteral("canvasView"));
    m_view->setBackgroundBrush(CanvasBack);
    // The arrow keys nudge the selected object while the canvas has the
    // keyboard: its frame says so.
    m_view->setFocusPolicy(Qt::StrongFocus);
    ShowFocusFrame(m_view);
    m_view->setAcceptDrops(true);
    // Qt delivers drags over a scroll area to its viewport, so the viewport has to accept drops as
    // well.
    m_view->viewport()->setAcceptDrops(true);
    // Two filters are needed: mouse, wheel and drag events arrive at the viewport, key presses at
    // the view itself.
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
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
    // As a child of the rectangle the root moves with it, so centring the rectangle centres the
    // theme.
    m_root->setParentControl(m_rctBg);

    m_selection = new vt::scene::TvtSelection;
    m_selection->setName(QStringLiteral("selectionObj"));
    m_selection->SetGripSize(5);
    m_selection->SetMinSize(10);
    m_selection->SetProportional(false);
    m_selection->setVisible(false);
    // The frame hangs from the rectangle and not from the root, so its grips keep their size at
    // every zoom. Its bounds are therefore in scaled units, not in those of the design.
    m_selection->setParentControl(m_rctBg);

    // The toolbar.
    m_tbarZoom = new QWidget(this);
    m_tbarZoom->setObjectName(QStringLiteral("tbarZoom"));
    auto *tools = new QHBoxLayout(m_tbarZoom);
    tools->setContentsMargins(2, 0, 2, 0);
    tools->setSpacing(2);
    m_sbtZoomOut = toolButton(m_tbarZoom, "sbtZoomOut", QStringLiteral("-"));
    m_sbtZoomIn = toolButton(m_tbarZoom, "sbtZoomIn", QStringLiteral("+"));
    m_sbtZoom = toolButton(m_tbarZoom, "sbtZoom", QStringLiteral("1:1"));
    m_combzoom = new QComboBox(m_tbarZoom);
    m_combzoom->setObjectName(QStringLiteral("combzoom"));
    m_combzoom->setFocusPolicy(Qt::NoFocus);
    // The first entry is a placeholder that showZoomText overwrites with the current factor, so
    // that a factor missing from the list can be shown too.
    m_combzoom->addItem(QString());
    for (const char *z : {"10%", "30%", "50%", "70%", "90%", "100%", "110%", "120%", "130%", "150%", "170%", "190%",
                          "200%", "300%"})
        m_combzoom->addItem(QString::fromLatin1(z));
    m_sbtOptDesign = toolButton(m_tbarZoom, "sbtOptDesign", QStringLiteral("..."));
    m_sbtDisplayGird = toolButton(m_tbarZoom, "sbtDisplayGird", QStringLiteral("#"));
    m_sbtDisplayGird->setCheckable(true);
    for (QWidget *w : std::initializer_list<QWidget *>{m_sbtZoomOut, m_sbtZoomIn, m_sbtZoom, m_combzoom,
                                                       m_sbtOptDesign, m_sbtDisplayGird})
        tools->addWidget(w);
    connect(m_sbtZoomIn, &QToolButton::clicked, this, [this] { zoomIn(); });
    connect(m_sbtZoomOut, &QToolButton::clicked, this, [this] { zoomOut(); });
    connect(m_sbtZoom, &QToolButton::clicked, this, [this] {
        // The button switches between two states: from fit it goes to the original size, and from
        // any other mode back to fit. Its text, set in zoom(), shows what the next click will do.
        if (m_zoomMode != QLatin1String("fit"))
            zoomFit();
        else
            zoomOrg();
    });
    connect(m_combzoom, &QComboBox::currentIndexChanged, this, [this](int index) {
        // showZoomText changes the index itself while zoom() runs; the guard keeps that from
        // starting another zoom.
        if (m_zoomGuard || index < 0)
            return;
        const QString text = m_combzoom->itemText(index);
        if (text.contains(QLatin1Char('%')))
            zoom(text);
    });
    connect(m_sbtOptDesign, &QToolButton::clicked, this, [this] {
        if (onOptions)
            onOptions();
    });
    connect(m_sbtDisplayGird, &QToolButton::toggled, this, [this](bool on) {
        if (onGridSwitched)
            onGridSwitched(on);
    });

    // The screen-ratio bar, over the bottom of the view.
    m_tbarRatio = new QWidget(this);
    m_tbarRatio->setObjectName(QStringLiteral("tbarRatio"));
    m_tbarRatio->setAutoFillBackground(true);
    auto *ratio = new QHBoxLayout(m_tbarRatio);
    ratio->setContentsMargins(4, 2, 4, 2);
    m_cbbRatio = new QComboBox(m_tbarRatio);
    m_cbbRatio->setObjectName(QStringLiteral("cbbRatio"));
    m_cbbRatio->setFocusPolicy(Qt::NoFocus);
    m_sbtRemoveRatio = toolButton(m_tbarRatio, "sbtRemoveRatio", QStringLiteral("x"));
    m_sbtRemoveRatio->setVisible(false);
    ratio->addStretch(1);
    ratio->addWidget(m_cbbRatio);
    ratio->addWidget(m_sbtRemoveRatio);
    ratio->addStretch(1);
    m_tbarRatio->setFixedHeight(RatioBarHeight);

    RefreshLang();
    // This comes last because the zoom it leads to reads the height of the ratio bar and writes
    // into the zoom list, both of which are made above.
    SetDesignScreenSize(m_w, m_h);
}

TDesignCanvas::~TDesignCanvas()
{
    m_view->viewport()->removeEventFilter(this);
    // The view is a child widget and is deleted by the QWidget base after the scene, a member, has
    // gone. Taking the scene away here keeps the view from holding on to it.
    m_view->setScene(nullptr);
    // The theme below the root belongs to the loader, which is gone by now.
    delete m_rctBg;
}

void TDesignCanvas::RefreshLang()
{
    // Each hint tells what its button does: "Zoom In" makes the canvas larger.
    m_sbtZoomIn->setToolTip(Lang(QStringLiteral("Zoom In")));
    m_sbtZoomOut->setToolTip(Lang(QStringLiteral("Zoom Out")));
    m_sbtZoom->setToolTip(Lang(QStringLiteral("Zoom Org")));
    m_sbtDisplayGird->setToolTip(Lang(QStringLiteral("Display grid")));
    m_sbtOptDesign->setToolTip(Lang(QStringLiteral("Designer Options")));
    // Buttons that show a sign only are known by their hints.
    for (QToolButton *b : {m_sbtZoomIn, m_sbtZoomOut, m_sbtZoom, m_sbtDisplayGird, m_sbtOptDesign})
        b->setAccessibleName(b->toolTip());
    m_combzoom->setAccessibleName(Lang(QStringLiteral("Zoom")));
    m_cbbRatio->setAccessibleName(Lang(QStringLiteral("Screen ratio")));
    m_sbtRemoveRatio->setAccessibleName(Lang(QStringLiteral("Remove screen ratio")));
    m_view->setAccessibleName(Lang(QStringLiteral("Design canvas")));
}

void TDesignCanvas::setGridShown(bool on)
{
    // Only the button's look is to change: without the block, toggled would report the new state
    // through onGridSwitched as if the user had clicked.
    const QSignalBlocker block(m_sbtDisplayGird);
    m_sbtDisplayGird->setChecked(on);
}

void TDesignCanvas::SetDesignScreenSize(int width, int height)
{
    // A size of 0 or less becomes 1, so the fit is never computed for an empty screen.
    m_w = qMax(1, width);
    m_h = qMax(1, height);
    m_root->setBounds(0, 0, m_w, m_h);
    zoomFit();
}

QSize TDesignCanvas::boxSize() const
{
    return m_view->viewport()->size();
}

double TDesignCanvas::zoomFactor() const
{
    // Both axes are given the same scale in zoom(), so x stands for both.
    return m_root->scaleObject()->point().x();
}

QSizeF TDesignCanvas::scrollExtent() const
{
    return m_extent;
}

QPoint TDesignCanvas::viewportOrigin() const
{
    return {m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value()};
}

void TDesignCanvas::setViewportOrigin(QPoint p)
{
    m_view->horizontalScrollBar()->setValue(p.x());
    m_view->verticalScrollBar()->setValue(p.y());
}

// Must follow every change of the scale, the screen size or the view's size. A 1000 x 500 screen
// at 0.5 gives a background of 500 x 250; in an extent of 900 x 650 it is placed at (200, 200),
// the middle.
void TDesignCanvas::UpdateScaleCanvasSize()
{
    const double s = zoomFactor();
    const QSizeF bg(m_w * s, m_h * s);
    m_extent = ScrollExtent(QSizeF(boxSize()), bg);
    m_rctBg->setBounds((m_extent.width() - bg.width()) / 2, (m_extent.height() - bg.height()) / 2, bg.width(),
                       bg.height());
    // The scene rectangle sets the range of the scroll bars, so a viewport origin can be set
    // properly only after this.
    m_scene->setSceneRect(0, 0, m_extent.width(), m_extent.height());
}

void TDesignCanvas::centreViewport()
{
    const QSize box = boxSize();
    setViewportOrigin(QPoint(int((m_extent.width() - box.width()) / 2),
                             int((m_extent.height() - box.height() - m_tbarRatio->height()) / 2)));
}

void TDesignCanvas::showZoomText()
{
    m_combzoom->setItemText(0, ZoomText(zoomFactor()));
    // Going back to entry 0 also lets the same percentage be picked twice: the index changes again
    // and the list sends its signal.
    m_combzoom->setCurrentIndex(0);
}

// The scale comes from ZoomFor, given the flag, the present factor and the factor that would fit.
// When it reports no change, the scale and the scroll position stay, but the callback and the zoom
// text are still served.
void TDesignCanvas::zoom(const QString &flag, bool aIsResize)
{
    m_zoomGuard = true;
    // Painting is held back until the scale and the scroll position agree; otherwise the canvas
    // would be seen jumping between the two.
    m_view->setUpdatesEnabled(false);
    const QSize box = boxSize();
    // The theme's point in the middle of what is seen.
    const QPointF middle = m_root->mapFromScene(m_view->mapToScene(QRect(QPoint(0, 0), box).center()));
    const double fit = FitScale(QSizeF(box), m_tbarRatio->height(), QSizeF(m_w, m_h));
    const ZoomRequest r = ZoomFor(flag, zoomFactor(), fit);
    // Stored even when the scale stays the same, because resizeEvent and the zoom button decide by
    // the mode.
    m_zoomMode = r.mode;
    if (r.changed) {
        if (r.mode == QLatin1String("org"))
            m_sbtZoom->setText(QStringLiteral("[ ]"));
        else if (r.mode == QLatin1String("fit"))
            m_sbtZoom->setText(QStringLiteral("1:1"));
        m_root->SetScaleXY(r.scale, r.scale);
        // Reads the new factor back from the root, so it has to follow SetScaleXY. It also widens
        // the scroll range before the origin below is set; in the old range the scroll bars could
        // cut the value short.
        UpdateScaleCanvasSize();
        const QSizeF bg = m_rctBg->size();
        // Only a canvas wider than the view keeps its middle point. A fitted or narrower one is
        // centred.
        if (r.mode != QLatin1String("fit") && box.width() < bg.width()) {
            // The middle of what is seen stays in place. (The scroll extent
            // grows with the canvas too, so moving by half of the canvas's
            // growth alone would not keep it.)
            const QPointF at = m_root->mapToScene(middle);
            // The origin is the scene point that belongs in the middle less half the view: with
            // the point at x = 1200 and a view 800 wide, it is 800.
            setViewportOrigin(QPoint(int(std::lround(at.x() - box.width() / 2.0)),
                                     int(std::lround(at.y() - box.height() / 2.0))));
        } else {
            centreViewport();
        }
    }
    if (onZoomed)
        onZoomed();
    m_view->setUpdatesEnabled(true);
    showZoomText();
    m_zoomGuard = false;
    if (r.changed && r.mode == QLatin1String("fit") && aIsResize)
        centreViewport();
}

vt::ui::Control *TDesignCanvas::ObjectAtViewPoint(QPoint viewPos) const
{
    const QPointF at = m_view->mapToScene(viewPos);
    // The frame lies over its object: the object under it is wanted.
    const bool frameHits = m_selection->hitTest();
    // The old flag is put back after the search, so a frame that takes no hits at the time stays
    // that way.
    m_selection->setHitTest(false);
    vt::ui::Control *hit = m_scene->objectAtPoint(at);
    m_selection->setHitTest(frameHits);
    // A part of an object (a 3D layer's content, a picture's inner layer)
    // stands for the object it belongs to.
    for (vt::ui::Control *c = hit; c; c = c->parentControl()) {
        // Reaching the root or the background means that no theme object was on the way up, so the
        // point counts as empty.
        if (c == m_root || c == m_rctBg)
            return nullptr;
        if (vt::scene::IsYObject(c))
            return c;
    }
    return nullptr;
}

// Takes viewport pixels and returns unscaled design units. At zoom 0.5, with the background's
// corner at scene (100, 100), the scene point (150, 120) becomes (100, 40).
QPointF TDesignCanvas::ViewPointToDesign(QPoint viewPos) const
{
    return m_root->mapFromScene(m_view->mapToScene(viewPos));
}

void TDesignCanvas::placeRatioBar()
{
    const QRect v = m_view->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: for a view at top 0
    // with height 600 and a bar of 30, the bar starts at 599 + 1 - 30 = 570.
    m_tbarRatio->setGeometry(v.left(), v.bottom() + 1 - m_tbarRatio->height(), v.width(), m_tbarRatio->height());
    m_tbarRatio->raise();
}

void TDesignCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRatioBar();
    // An empty extent means that nothing has been laid out yet, so the first layout is a fit
    // whatever the mode.
    if (m_zoomMode == QLatin1String("fit") || m_extent.isEmpty()) {
        zoom(QStringLiteral("fit"), true);
    } else {
        // The chosen scale is kept; only the centring and the scroll range follow the new size.
        // The callback still runs, because the background may have moved.
        UpdateScaleCanvasSize();
        if (onZoomed)
            onZoomed();
    }
}

bool TDesignCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        // The canvas shows no scroll bars: keys never scroll it.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Returning true ends the event here, before the scroll area can act on the key. Other
            // keys go on to the view.
            return true;
        default:
            return false;
        }
    }
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        // The wheel zooms and never scrolls.
        const auto *w = static_cast<QWheelEvent *>(event);
        if (w->angleDelta().y() > 0)
            zoomIn();
        else
            zoomOut();
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto *m = static_cast<QMouseEvent *>(event);
        const QPoint at = m->position().toPoint();
        const QPointF scenePos = m_view->mapToScene(at);
        // The frame, or what it carries (its target dot).
        const vt::ui::Control *hit = m_scene->objectAtPoint(scenePos);
        // A press on the frame is no empty press, even where the frame reaches beyond its object.
        // The parent test covers children of the frame that stick out of its bounds.
        const bool onFrame = m_selection->isVisible() && m_selection->isEnabled()
                             && (m_selection->pointInObject(scenePos)
                                 || (hit && hit->parentControl() == m_selection));
        if (!onFrame && !ObjectAtViewPoint(at) && onEmptyPress)
            onEmptyPress();
        m_view->setFocus();
        // The press is only watched here: false lets it go on to the scene, whose objects still
        // have to receive it.
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both events.
        auto *d = static_cast<QDragMoveEvent *>(event);
        if (canDrop && canDrop(d->mimeData())) {
            // The action is set before accept(), which keeps it; the drag then counts as a copy
            // whatever action was proposed.
            d->setDropAction(Qt::CopyAction);
            d->accept();
        } else {
            d->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *d = static_cast<QDropEvent *>(event);
        // The data is tested again at the drop. While canDrop is not set, every drag is refused.
        if (canDrop && canDrop(d->mimeData())) {
            d->setDropAction(Qt::CopyAction);
            d->accept();
            // The handler gets the position in viewport pixels; ViewPointToDesign turns it into
            // design units.
            if (onDrop)
                onDrop(d->mimeData(), d->position().toPoint());
        } else {
            d->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace designer
