/*
 * Draws a checkable button as a sliding switch with a caption and leaves clicks, keys and the
 * checked state to QAbstractButton. The checked state decides the thumb's side, its colour and
 * which caption is drawn, and a toggle only asks for a repaint. The captions also feed sizeHint,
 * so changing them renews the layout as well.
 */
#include "runtime/dialogs/SwitchButton.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int TrackWidth = 44;
constexpr int TrackHeight = 22;
constexpr int Gap = 8;
} // namespace

SwitchButton::SwitchButton(QWidget *parent) : QAbstractButton(parent)
{
    // Without this a click would not change the state, and toggled would never be sent.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A click re-colours the thumb.
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

void SwitchButton::setStateTexts(const QString &on, const QString &off)
{
    m_on = on;
    m_off = off;
    updateGeometry();
    update();
}

QColor SwitchButton::thumbColor() const
{
    return palette().color(isChecked() ? QPalette::Highlight : QPalette::WindowText);
}

QSize SwitchButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // The wider caption counts, whichever is showing, so that toggling never resizes the button or
    // shifts its neighbours.
    const int text = std::max(fm.horizontalAdvance(m_on), fm.horizontalAdvance(m_off));
    return {TrackWidth + Gap + text, std::max(TrackHeight, fm.height()) + 4};
}

void SwitchButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Starts one pixel in, so the left half of the 1.5 pixel outline is not cut off, and is
    // centred in whatever height the layout gives.
    const QRectF track(1, (height() - TrackHeight) / 2.0, TrackWidth, TrackHeight);
    QColor border = palette().color(QPalette::Mid);
    p.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : border, 1.5));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(track, TrackHeight / 2.0, TrackHeight / 2.0);
    // The thumb is 22 - 6 = 16 across, with 3 free on each side. The track runs from 1 to 45, so
    // the thumb's left edge is at 4 when off and at 45 - 3 - 16 = 26 when on.
    const qreal d = TrackHeight - 6;
    const qreal x = isChecked() ? track.right() - 3 - d : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? thumbColor() : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(track.right() + Gap, 0, width() - track.right() - Gap, height()),
               Qt::AlignVCenter | Qt::AlignLeft, stateText());
}
