/*
 * Runs the pull of a line from a handle to a target in the same window, and paints it. One
 * selector holds the state of the line; the overlay keeps a pointer to it and paints straight from
 * its fields, so each change there is followed by an update of the overlay. A press starts the
 * line, moves hit-test and ask the validator, and the release updates once more before ending it.
 * The free functions reach the selector through one static slot that stays empty until the first
 * start.
 */
#include "designer/pickers/DragLine.h"

#include "foundation/Lang.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace designer::actions {

namespace {

// The slot is made on the first call and handed out by reference, so DragLineSelector can fill it
// and FreeDragLineSelector can empty it.
std::unique_ptr<TYDragLineSelector> &theSelector()
{
    static std::unique_ptr<TYDragLineSelector> s;
    return s;
}

} // namespace

// ---- the overlay ------------------------------------------------------------------

TDragLineOverlay::TDragLineOverlay(TYDragLineSelector *owner) : m_owner(owner)
{
    setObjectName(QStringLiteral("DragLineOverlay"));
    // Pointer events pass through to the widgets beneath, although the overlay covers the whole
    // window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TDragLineOverlay::paintEvent(QPaintEvent *)
{
    const TYDragLineSelector &s = *m_owner;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgba(TYDragLineSelector::BgColor));
    if (!s.IsStartDragLine)
        return;
    const bool accepted = !s.LastSelected.isNone();
    // An accepted target without an area skips the lit picture and the frame; it shows only in the
    // line's colour and the hint.
    if (accepted && !s.LastSelected.area.isEmpty()) {
        // The accepted target shows undimmed, as the snapshot holds it.
        const QRect box = s.LastSelected.area.boundingRect().toAlignedRect();
        p.save();
        QPainterPath clip;
        clip.addPolygon(s.LastSelected.area);
        clip.closeSubpath();
        p.setClipPath(clip);
        const qreal dpr = s.bmpForm.devicePixelRatio();
        // The snapshot is measured in device pixels and the box in logical ones. At a ratio of 2,
        // a box at (10, 20) of 30 by 40 is read from (20, 40) with 60 by 80.
        const QRect src(QPointF(box.topLeft() * dpr).toPoint(), QSizeF(box.size() * dpr).toSize());
        p.drawImage(box, s.bmpForm, src);
        p.restore();
        p.setPen(QPen(QColor::fromRgba(TYDragLineSelector::ConBoardColor), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(s.LastSelected.area);
    }
    const QColor c = QColor::fromRgba(accepted ? TYDragLineSelector::LineSelectedColor : TYDragLineSelector::LineColor);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(s.lineStartPt, 3, 3);
    QColor faint = c;
    faint.setAlphaF(0.25f);
    p.setBrush(faint);
    p.drawEllipse(s.lineEndPt, 6, 6);
    p.setBrush(c);
    p.drawEllipse(s.lineEndPt, 3, 3);
    p.setPen(QPen(c, 1.5));
    p.drawLine(s.lineStartPt, s.lineEndPt);
    p.setPen(QPen(c, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(s.lineEndPt, 6, 6);
    QString text;
    // A blank hint brings the general prompt even when the target is accepted.
    if (accepted && !s.hint.trimmed().isEmpty())
        text = Lang(QStringLiteral("Currently selected")) + QStringLiteral(": \"") + s.hint + QLatin1Char('"');
    else
        text = Lang(QStringLiteral("Drag the mouse to select target"));
    QFont f = p.font();
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(QColor::fromRgba(TYDragLineSelector::HintTextColor));
    p.drawText(QRectF(s.lineEndPt.x(), s.lineEndPt.y() + 20, 1000, 180), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               text);
}

// ---- the selector -----------------------------------------------------------------

TYDragLineSelector::TYDragLineSelector() = default;

TYDragLineSelector::~TYDragLineSelector()
{
    // The overlay is a child of the root window, which may have deleted it already. The QPointer
    // is null then, and deleting null does nothing.
    delete m_bg.data();
}

void TYDragLineSelector::Start(QWidget *aRootForm, QWidget *aStartControl, TYValidingEvent aOnValiding,
                               TYDragLineSelectedEvent aOnDragLineSelected, double aWinScale)
{
    // A refused start leaves IsStartDragLine as it was, and that flag is how StartDragLine learns
    // the outcome.
    if (!aRootForm || !aStartControl || IsStartDragLine)
        return;
    winScale = aWinScale;
    LastSelected = RHitTarget();
    hint.clear();
    m_root = aRootForm;
    m_start = aStartControl;
    m_onValiding = std::move(aOnValiding);
    m_onSelected = std::move(aOnDragLineSelected);
    // The centre of the start control in root coordinates: a handle of 20 by 25 at (100, 50) gives
    // (110, 62.5).
    lineStartPt = QPointF(aStartControl->mapTo(aRootForm, QPoint(0, 0)))
                  + QPointF(aStartControl->width() / 2.0, aStartControl->height() / 2.0);
    lineEndPt = lineStartPt;
    // An overlay left from an earlier line is hidden before the grab, or its dimming would be part
    // of the snapshot.
    if (m_bg)
        m_bg->hide();
    bmpForm = aRootForm->grab().toImage();
    if (!m_bg)
        m_bg = new TDragLineOverlay(this);
    // The overlay is kept between lines and moves along when the next one starts in another
    // window. Reparenting hides a widget, so show comes afterwards.
    if (m_bg->parentWidget() != aRootForm)
        m_bg->setParent(aRootForm);
    m_bg->setGeometry(aRootForm->rect());
    m_bg->raise();
    m_bg->show();
    IsStartDragLine = true;
    m_bg->update();
}

void TYDragLineSelector::Update(QPoint globalPos)
{
    if (!IsStartDragLine || !m_root)
        return;
    lineEndPt = QPointF(m_root->mapFromGlobal(globalPos));
    // The previous result is dropped first, so a refused target or empty ground leaves nothing
    // accepted.
    hint.clear();
    LastSelected = RHitTarget();
    RHitTarget t = HitTestAt(m_root, globalPos, {m_bg.data(), m_start.data()});
    if (!t.isNone() && t.widget != m_root) {
        QString h;
        // The validator gets t by reference and may replace it, hence t is stored only after the
        // call. Without a validator nothing is accepted.
        if (m_onValiding && m_onValiding(t, h)) {
            LastSelected = t;
            hint = h;
        }
    }
    if (m_bg) {
        // The overlay follows the root if that was resized during the pull.
        m_bg->setGeometry(m_root->rect());
        m_bg->update();
    }
}

void TYDragLineSelector::Update()
{
    Update(QCursor::pos());
}

RHitTarget TYDragLineSelector::EndDrag()
{
    if (!IsStartDragLine || !m_bg)
        return {};
    // Cleared before the callback runs, so that the callback can start a new line.
    IsStartDragLine = false;
    // Hidden, it stays with the window that owns it (and goes with it).
    m_bg->hide();
    // A copy, because a line started in the callback resets LastSelected.
    const RHitTarget selected = LastSelected;
    // The caller always hears the end, also with nothing accepted.
    if (m_onSelected) {
        // Called through a local copy: a new line replaces m_onSelected while the old function is
        // still running. After the call only locals are used.
        const TYDragLineSelectedEvent callback = m_onSelected;
        callback(selected);
    }
    return selected;
}

QImage TYDragLineSelector::grabOverlay() const
{
    if (!m_bg)
        return {};
    return m_bg->grab().toImage();
}

// Without create the result is null until a line has been started, and the callers below then do
// nothing.
TYDragLineSelector *DragLineSelector(bool create)
{
    if (!theSelector() && create)
        theSelector() = std::make_unique<TYDragLineSelector>();
    return theSelector().get();
}

bool StartDragLine(QWidget *aRootForm, QWidget *aStartControl, double aWinScale, TYDragLineSelectedEvent aOnSelected,
                   TYValidingEvent aOnValiding)
{
    try {
        TYDragLineSelector *s = DragLineSelector(true);
        // Asked before Start, which returns silently during a pull; the flag read afterwards would
        // then report the earlier line as this one.
        if (s->IsStartDragLine)
            return false;
        s->Start(aRootForm, aStartControl, std::move(aOnValiding), std::move(aOnSelected), aWinScale);
        return s->IsStartDragLine;
    } catch (...) {
        return false;
    }
}

void UpdateDragLine(QPoint globalPos)
{
    if (TYDragLineSelector *s = DragLineSelector())
        s->Update(globalPos);
}

void UpdateDragLine()
{
    if (TYDragLineSelector *s = DragLineSelector())
        s->Update();
}

RHitTarget EndDragLine()
{
    if (TYDragLineSelector *s = DragLineSelector())
        return s->EndDrag();
    return {};
}

void FreeDragLineSelector()
{
    theSelector().reset();
}

// ---- the handle ---------------------------------------------------------------------

TDragLineButton::TDragLineButton(QWidget *parent) : QWidget(parent)
{
    setFixedSize(20, 25);
    setCursor(Qt::PointingHandCursor);
}

void TDragLineButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor state = QColor::fromRgba(isEnabled() ? EnabledColor : DisabledColor);
    p.fillRect(QRectF(rect()).adjusted(4, 4, -4, -4), QColor::fromRgba(0xFF484848));
    const QPointF c = QRectF(rect()).center();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 5, 5);
    QColor inner = state;
    inner.setAlphaF(0.8f);
    p.setBrush(inner);
    p.drawEllipse(c, 3, 3);
    p.setPen(QPen(state, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 5, 5);
}

void TDragLineButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    // A press that starts no line leaves m_pulling false, and the moves and the release that
    // follow are ignored.
    m_pulling = onPress && onPress();
}

void TDragLineButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pulling)
        UpdateDragLine(event->globalPosition().toPoint());
}

void TDragLineButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pulling)
        return;
    // Cleared before EndDragLine, whose callback may open windows.
    m_pulling = false;
    // The release point counts as a last move, so the result belongs to where the button went up.
    UpdateDragLine(event->globalPosition().toPoint());
    EndDragLine();
}

} // namespace designer::actions
