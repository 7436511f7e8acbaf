/*
 * Draws a highlight border over a scroll area's viewport while the area has keyboard focus. The
 * frame is a child of the viewport, which therefore deletes it, and it follows focus and size
 * through event filters on the area and the viewport.
 */
#include "designer/FocusFrame.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace designer {

namespace {

class TFocusFrame : public QWidget
{
public:
    explicit TFocusFrame(QAbstractScrollArea *area) : QWidget(area->viewport()), m_area(area)
    {
        setObjectName(QStringLiteral("focusFrame"));
        // Mouse events pass through to the viewport, which the frame covers completely.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        area->installEventFilter(this);
        area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_area)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Focus is followed on the area, size on the viewport, since the frame's geometry is
            // in viewport coordinates.
            if (watched == m_area) {
                setVisible(m_area->hasFocus());
                if (isVisible()) {
                    setGeometry(m_area->viewport()->rect());
                    raise();
                }
            }
            break;
        case QEvent::Resize:
            if (watched == m_area->viewport())
                setGeometry(m_area->viewport()->rect());
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPen pen(palette().color(QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        // The 2-pixel pen is centred on the line, so the inset of 1 keeps it inside: at width 100
        // the sides cover 0 to 2 and 98 to 100.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QPointer<QAbstractScrollArea> m_area;
};

} // namespace

void ShowFocusFrame(QAbstractScrollArea *area)
{
    if (area)
        new TFocusFrame(area);
}

} // namespace designer
