/*
 * Keeps one current colour in the TColorQuad and makes every input end there: a drag on the area
 * or the hue strip, the alpha slider, the number boxes, the text and the swatches. The area then
 * emits colorChanged, and cqChange copies the colour to the other controls, the button and
 * OnColorChange. IsColorChanging marks that copying, so that the controls do not report it back as
 * user input. ShowSelectColor creates the picker on first use and reuses it afterwards; cancelling
 * bypasses the area and hands defColor straight to the button and the callback.
 */
#include "designer/dialogs/FrmSelectColor.h"

#include "designer/frames/FrameWidgets.h"
#include "foundation/Lang.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace designer {

namespace {

// The QPointer clears itself when the picker is deleted, also when its parent window deletes it,
// so the next ShowSelectColor creates a new one instead of using a dead pointer.
QPointer<TFrmSelectColor> &pickerSlot()
{
    static QPointer<TFrmSelectColor> slot;
    return slot;
}

const AlphaColor SwatchColors[5] = {0xFFFFFFFFu, 0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

QString cssColor(AlphaColor c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

} // namespace

// ---- colour area ----------------------------------------------------------------

TColorQuad::TColorQuad(QWidget *parent) : QWidget(parent)
{
    setFixedSize(200, 200);
    setCursor(Qt::CrossCursor);
}

// The colour is stored as given; hue, saturation and brightness are derived only to place the
// marker and to start later picks. Black gives s = 0 and v = 0: the marker goes to the bottom left
// and m_hue stays.
void TColorQuad::setColor(AlphaColor c)
{
    m_color = c;
    const QColor q = QColor::fromRgba(c);
    float h = 0, s = 0, v = 0;
    q.getHsvF(&h, &s, &v);
    // A grey has no hue of its own: the area keeps the one it shows.
    if (h >= 0 && s > 0)
        m_hue = h;
    m_sat = s;
    m_val = v;
    update();
    Q_EMIT colorChanged(m_color);
}

void TColorQuad::setHue(double hue)
{
    // On a grey the resulting colour stays grey, but the hue is remembered and the next pick in
    // the area uses it.
    m_hue = std::clamp(hue, 0.0, 1.0);
    fromHsv();
}

void TColorQuad::setAlpha(int alpha)
{
    // Changes the alpha bits alone. Going through fromHsv would round red, green and blue again.
    m_color = qRgba(qRed(m_color), qGreen(m_color), qBlue(m_color), std::clamp(alpha, 0, 255));
    update();
    Q_EMIT colorChanged(m_color);
}

void TColorQuad::pickAt(const QPointF &at)
{
    // Dividing by width - 1 lets the last pixel reach the full value: in 200 pixels, x = 199 gives
    // 1.0 and x = 99.5 gives 0.5. A drag may leave the widget, hence the clamp.
    m_sat = std::clamp(at.x() / std::max(1, width() - 1), 0.0, 1.0);
    m_val = 1.0 - std::clamp(at.y() / std::max(1, height() - 1), 0.0, 1.0);
    fromHsv();
}

void TColorQuad::fromHsv()
{
    const QColor q = QColor::fromHsvF(float(std::min(m_hue, 0.9999)), float(m_sat), float(m_val));
    // The colour built from HSV is opaque, so the alpha is carried over from the old colour.
    m_color = qRgba(q.red(), q.green(), q.blue(), qAlpha(m_color));
    update();
    Q_EMIT colorChanged(m_color);
}

void TColorQuad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = rect();
    QLinearGradient across(r.topLeft(), r.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromHsvF(float(std::min(m_hue, 0.9999)), 1.f, 1.f));
    p.fillRect(r, across);
    // Black laid over the white-to-hue gradient multiplies it by the brightness, which matches
    // fromHsv. For red at the centre, (255,128,128) is halved to about (128,64,64).
    QLinearGradient down(r.topLeft(), r.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, QColor(0, 0, 0, 255));
    p.fillRect(r, down);
    // The inverse of pickAt, so the ring lands on the point that was picked.
    const QPointF at(m_sat * (width() - 1), (1.0 - m_val) * (height() - 1));
    p.setPen(QPen(m_val > 0.5 ? Qt::black : Qt::white, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 5, 5);
}

void TColorQuad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(event->position());
}

void TColorQuad::mouseMoveEvent(QMouseEvent *event)
{
    // A move event reports no button of its own in button(); the held ones are in buttons().
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position());
}

// ---- hue strip ---------------------------------------------------------------------

THueStrip::THueStrip(QWidget *parent) : QWidget(parent)
{
    setFixedSize(25, 200);
    setCursor(Qt::PointingHandCursor);
}

void THueStrip::setHue(double hue)
{
    // A signal here would run the area's setHue in the middle of SetColor and announce a mixture
    // of the new hue and the old colour.
    m_hue = std::clamp(hue, 0.0, 1.0);
    update();
}

void THueStrip::pickAt(const QPointF &at)
{
    m_hue = std::clamp(at.y() / std::max(1, height() - 1), 0.0, 1.0);
    update();
    Q_EMIT hueChanged(m_hue);
}

void THueStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    // Seven stops: red, yellow, green, cyan, blue, magenta and red again. Between neighbours only
    // one channel changes, so the linear blend shows the true hues.
    for (int i = 0; i <= 6; ++i)
        g.setColorAt(i / 6.0, QColor::fromHsvF(float(std::min(i / 6.0, 0.9999)), 1.f, 1.f));
    p.fillRect(rect(), g);
    const double y = m_hue * (height() - 1);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(0, y), QPointF(width(), y));
}

void THueStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pickAt(event->position());
}

void THueStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position());
}

// ---- the picker --------------------------------------------------------------------

TFrmSelectColor::TFrmSelectColor(QWidget *parent) : TfrmHudBase(parent)
{
    // Hidden between uses: the designer frees it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Replaces the window flags set by the base constructor.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("FrmSelectColor"));
    resize(405, 326);
    setCanResize(false);

    auto *row = new QHBoxLayout(layRoot());
    row->setContentsMargins(0, 0, 0, 0);
    m_cq = new TColorQuad(layRoot());
    m_cq->setObjectName(QStringLiteral("cq"));
    m_cp = new THueStrip(layRoot());
    m_cp->setObjectName(QStringLiteral("cp"));
    row->addWidget(m_cq);
    row->addWidget(m_cp);
    m_atb = new QSlider(Qt::Vertical, layRoot());
    m_atb->setObjectName(QStringLiteral("atb"));
    m_atb->setRange(0, 255);
    m_atb->setValue(255);
    row->addWidget(m_atb);

    auto *side = new QVBoxLayout;
    m_cb = new QWidget(layRoot());
    m_cb->setObjectName(QStringLiteral("cb"));
    m_cb->setFixedHeight(24);
    m_cb->setAttribute(Qt::WA_StyledBackground);
    side->addWidget(m_cb);
    auto *grid = new QGridLayout;
    // The order red, green, blue, alpha is shared by m_nb, m_labels, cqChange and nbChange; change
    // them together.
    const char *const names[4] = {"nbR", "nbG", "nbB", "nbA"};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(layRoot());
        m_nb[i] = new QSpinBox(layRoot());
        m_nb[i]->setObjectName(QString::fromLatin1(names[i]));
        m_nb[i]->setRange(0, 255);
        // Set before the signal is connected, so nbChange does not run while the controls are
        // still being built.
        m_nb[i]->setValue(255);
        grid->addWidget(m_labels[i], i, 0);
        grid->addWidget(m_nb[i], i, 1);
        connect(m_nb[i], &QSpinBox::valueChanged, this, [this] { nbChange(); });
    }
    side->addLayout(grid);
    m_labels[4] = new QLabel(QStringLiteral("RGBA:"), layRoot());
    side->addWidget(m_labels[4]);
    m_edtRGBA = new QLineEdit(QStringLiteral("255,255,255,255"), layRoot());
    m_edtRGBA->setObjectName(QStringLiteral("edtRGBA"));
    side->addWidget(m_edtRGBA);
    auto *swatchRow = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton(layRoot());
        b->setObjectName(QStringLiteral("swatch%1").arg(i));
        b->setFixedSize(20, 20);
        b->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #808080;").arg(cssColor(SwatchColors[i])));
        swatchRow->addWidget(b);
        m_swatches[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] {
            const AlphaColor c = SwatchColors[i];
            // A swatch replaces the colour but keeps the alpha: red at alpha 128 becomes
            // 0x80FF0000.
            SetColor(qRgba(qRed(c), qGreen(c), qBlue(c), m_cq->alpha()));
        });
    }
    side->addLayout(swatchRow);
    side->addStretch(1);
    m_btnCancel = new QPushButton(layRoot());
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    side->addWidget(m_btnCancel);
    row->addLayout(side, 1);


    connect(m_cq, &TColorQuad::colorChanged, this, &TFrmSelectColor::cqChange);
    connect(m_cp, &THueStrip::hueChanged, m_cq, &TColorQuad::setHue);
    connect(m_atb, &QSlider::valueChanged, this, [this](int v) {
        if (!IsColorChanging)
            m_cq->setAlpha(v);
    });
    // textEdited is emitted for the user's typing only, not for the setText in cqChange.
    connect(m_edtRGBA, &QLineEdit::textEdited, this, [this] { edtRGBAChange(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &TFrmSelectColor::btnCancelClick);

    setCaption(QStringLiteral("Select color"));
    // The base constructor's call reaches only its own RefreshLang, since virtual calls do not
    // reach a derived class during construction; the labels get their texts here.
    RefreshLang();
}

void TFrmSelectColor::RefreshLang()
{
    TfrmHudBase::RefreshLang();
    if (!m_btnCancel)
        return;
    m_btnCancel->setText(Lang(QStringLiteral("Cancel")));
    const char *const texts[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i)
        m_labels[i]->setText(Lang(QString::fromLatin1(texts[i])));
}

AlphaColor TFrmSelectColor::color() const
{
    return m_cq->color();
}

// The strip is moved first and silently, then the area announces the colour once. A grey has no
// hue, so the strip stays where it is.
void TFrmSelectColor::SetColor(AlphaColor c)
{
    const QColor q = QColor::fromRgba(c);
    if (q.hsvSaturationF() > 0 && q.hsvHueF() >= 0)
        m_cp->setHue(q.hsvHueF());
    m_cq->setColor(c);
}

void TFrmSelectColor::cqChange(AlphaColor c)
{
    {
        // Each setValue signals at once. Unguarded, going from white to 10,20,30 would make
        // nbChange read 10,255,255 after the first box.
        IsColorChanging = true;
        const int parts[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
        for (int i = 0; i < 4; ++i)
            m_nb[i]->setValue(parts[i]);
        m_atb->setValue(qAlpha(c));
        m_edtRGBA->setText(QStringLiteral("%1,%2,%3,%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]));
        m_cb->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(c)));
        IsColorChanging = false;
    }
    if (colorBtn)
        colorBtn->setColor(QColor::fromRgba(c));
    if (OnColorChange)
        OnColorChange(this, c);
}

void TFrmSelectColor::nbChange()
{
    if (IsColorChanging)
        return;
    SetColor(qRgba(m_nb[0]->value(), m_nb[1]->value(), m_nb[2]->value(), m_nb[3]->value()));
}

void TFrmSelectColor::edtRGBAChange()
{
    if (IsColorChanging)
        return;
    SetColor(TextToColor(m_edtRGBA->text(), defColor));
}

void TFrmSelectColor::btnCancelClick()
{
    // The picker's own controls keep the last pick; the next ShowSelectColor overwrites them.
    if (colorBtn)
        colorBtn->setColor(QColor::fromRgba(defColor));
    if (OnColorChange)
        OnColorChange(this, defColor);
    hide();
}

void TFrmSelectColor::keyPressEvent(QKeyEvent *event)
{
    // Handled before the base, whose Esc would close the window without giving the first colour
    // back.
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        event->accept();
        return;
    }
    TfrmHudBase::keyPressEvent(event);
}

void TFrmSelectColor::FormDeactivate()
{
    // Clicking elsewhere keeps the colour picked.
    if (isVisible()) {
        // With the button forgotten, later colour changes cannot reach it. After a cancel the
        // window is already hidden and this is skipped.
        hide();
        colorBtn = nullptr;
    }
}

TFrmSelectColor *FrmSelectColor()
{
    return pickerSlot().data();
}

void FreeSelectColor()
{
    // Deleting null does nothing, so this may be called when no picker exists.
    delete pickerSlot().data();
}

TFrmSelectColor *ShowSelectColor(vt::frames::TColorButton *button, AlphaColor color, int x, int y)
{
    QPointer<TFrmSelectColor> &slot = pickerSlot();
    if (x == -1 && y == -1 && button) {
        const QPoint at = button->mapToGlobal(QPoint(0, 0));
        x = at.x();
        y = at.y();
    }
    // The window of the first button becomes the parent and takes the picker with it when
    // destroyed.
    if (!slot)
        slot = new TFrmSelectColor(button ? button->window() : nullptr);
    TFrmSelectColor *picker = slot.data();
    // Not the button that opened it before: that one keeps its colour.
    picker->colorBtn = nullptr;
    picker->defColor = color;
    picker->SetColor(color);
    // Set only after SetColor, so that opening the picker does not write to the button.
    picker->colorBtn = button;
    // The close button leaves this true, and the same object is shown again.
    picker->isClosing = false;
    picker->show();
    // Moved after show, because the base centres the dialog when it is first shown. With a width
    // of 405, x = 800 puts the left edge at 395. Without a button or a position the window stays
    // where show put it.
    if (x != -1 || y != -1)
        picker->move(x - picker->width(), y);
    picker->raise();
    picker->activateWindow();
    return picker;
}

} // namespace designer
