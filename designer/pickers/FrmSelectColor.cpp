/*
 * Builds the colour picker and keeps its controls in step around one value, the colour held by the
 * area m_cq. The hue strip, alpha slider, number boxes, RGBA box and swatches write to that area,
 * and its colorChanged signal reaches cqChange, which refreshes the controls, the colour button
 * and the OnColorChange callback. IsColorChanging marks that refresh, so the controls it moves do
 * not write back. ShowSelectColor makes or reuses the one instance and attaches the button only
 * after the starting colour is set. Closing keeps the colour, except through btnCancelClick, which
 * hands defColor back.
 */
#include "designer/pickers/FrmSelectColor.h"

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

// A QPointer turns null by itself when the picker is deleted along with its parent window, and the
// next ShowSelectColor then makes a new one.
QPointer<TFrmSelectColor> &pickerSlot()
{
    static QPointer<TFrmSelectColor> slot;
    return slot;
}

const AlphaColor SwatchColors[5] = {0xFFFFFFFFu, 0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// Alpha is written as 0 to 255 like the other parts: 0x80FF0000 becomes rgba(255,0,0,128).
QString cssColor(AlphaColor c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

} // namespace

// ---- the picker --------------------------------------------------------------------

TFrmSelectColor::TFrmSelectColor(QWidget *parent) : TfrmHudBase(parent)
{
    // Hidden between uses: the designer frees it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("FrmSelectColor"));
    resize(405, 326);
    setCanResize(false);

    auto *row = new QHBoxLayout(layRoot());
    row->setContentsMargins(0, 0, 0, 0);
    m_cq = new TColorQuad(layRoot());
    m_cq->setObjectName(QStringLiteral("cq"));
    m_cq->setAccessibleName(QStringLiteral("Colour area"));
    m_cp = new THueStrip(layRoot());
    m_cp->setObjectName(QStringLiteral("cp"));
    m_cp->setAccessibleName(QStringLiteral("Hue"));
    row->addWidget(m_cq);
    row->addWidget(m_cp);
    m_atb = new QSlider(Qt::Vertical, layRoot());
    m_atb->setObjectName(QStringLiteral("atb"));
    m_atb->setAccessibleName(QStringLiteral("Alpha"));
    // The range comes before the value: Qt's default maximum of 99 would cut 255 down.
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
    // nbChange and cqChange rely on this index order. The accessible name skips the two letters
    // nb, so nbR is announced as R.
    const char *const names[4] = {"nbR", "nbG", "nbB", "nbA"};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(layRoot());
        m_nb[i] = new QSpinBox(layRoot());
        m_nb[i]->setObjectName(QString::fromLatin1(names[i]));
        m_nb[i]->setAccessibleName(QString::fromLatin1(names[i] + 2));
        m_nb[i]->setRange(0, 255);
        // Set before the connect below, so nbChange cannot run while later boxes are still null.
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
    m_edtRGBA->setAccessibleName(QStringLiteral("RGBA"));
    side->addWidget(m_edtRGBA);
    auto *swatchRow = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        auto *b = new QToolButton(layRoot());
        b->setObjectName(QStringLiteral("swatch%1").arg(i));
        b->setFixedSize(20, 20);
        b->setAccessibleName(QStringLiteral("Colour %1").arg(QColor::fromRgba(SwatchColors[i]).name()));
        b->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #808080;").arg(cssColor(SwatchColors[i])));
        swatchRow->addWidget(b);
        m_swatches[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] {
            const AlphaColor c = SwatchColors[i];
            // A swatch changes only red, green and blue: with alpha at 128 the red one gives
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
    // The strip does not reach cqChange itself; the resulting colour comes back through the area's
    // colorChanged.
    connect(m_cp, &THueStrip::hueChanged, m_cq, &TColorQuad::setHue);
    // The guard drops the echo from cqChange, which moves this slider too.
    connect(m_atb, &QSlider::valueChanged, this, [this](int v) {
        if (!IsColorChanging)
            m_cq->setAlpha(v);
    });
    // textEdited fires only for the user's own edits, so the setText in cqChange does not come
    // back here.
    connect(m_edtRGBA, &QLineEdit::textEdited, this, [this] { edtRGBAChange(); });
    // Return takes the colour typed; only Cancel and Esc give the first back.
    connect(m_edtRGBA, &QLineEdit::returnPressed, this, [this] {
        edtRGBAChange();
        keepColorAndHide();
    });
    m_btnCancel->setAutoDefault(false);
    m_btnCancel->setDefault(false);
    connect(m_btnCancel, &QPushButton::clicked, this, &TFrmSelectColor::btnCancelClick);

    setCaption(QStringLiteral("Select color"));
    RefreshLang();
}

void TFrmSelectColor::RefreshLang()
{
    TfrmHudBase::RefreshLang();
    // Cancel is created after the labels, so once it exists the four labels used below exist too;
    // an earlier call stops here.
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

void TFrmSelectColor::SetColor(AlphaColor c)
{
    const QColor q = QColor::fromRgba(c);
    // A grey such as 0xFF808080 has saturation 0 and no hue, so the strip stays where it was.
    // Otherwise the hue goes first and the full colour last, so the area ends on c whatever the
    // new hue made of its old colour.
    if (q.hsvSaturationF() > 0 && q.hsvHueF() >= 0)
        m_cp->setHue(q.hsvHueF());
    m_cq->setColor(c);
}

void TFrmSelectColor::cqChange(AlphaColor c)
{
    {
        // The boxes are filled one by one. Going from 255,255,255,255 to 10,20,30,255, red changes
        // first; without the flag nbChange would read 10,255,255,255 and set that as the colour.
        IsColorChanging = true;
        const int parts[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
        for (int i = 0; i < 4; ++i)
            m_nb[i]->setValue(parts[i]);
        m_atb->setValue(qAlpha(c));
        // The box being typed in keeps the text as typed (and its caret).
        if (!m_typing)
            m_edtRGBA->setText(QStringLiteral("%1,%2,%3,%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]));
        m_cb->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(c)));
        IsColorChanging = false;
    }
    // The flag is down again by now, so a control moved from the callback counts as an ordinary
    // change.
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
    // Covers just the SetColor call, during which cqChange runs directly. Without it, half-typed
    // text would be replaced by the formatted colour at each key.
    m_typing = true;
    SetColor(TextToColor(m_edtRGBA->text(), defColor));
    m_typing = false;
}

void TFrmSelectColor::keepColorAndHide()
{
    // The colour stays with the button; the picker lets it go.
    hide();
    // With the link cut, later changes in the picker cannot reach that button.
    colorBtn = nullptr;
}

void TFrmSelectColor::btnCancelClick()
{
    // The button gets defColor directly, not through SetColor, so the picker's own controls show
    // the last pick until ShowSelectColor sets them anew.
    if (colorBtn)
        colorBtn->setColor(QColor::fromRgba(defColor));
    if (OnColorChange)
        OnColorChange(this, defColor);
    hide();
}

void TFrmSelectColor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        keepColorAndHide();
        event->accept();
        return;
    }
    TfrmHudBase::keyPressEvent(event);
}

// A picker already hidden by Cancel or Return is left alone, so a late deactivation changes
// nothing.
void TFrmSelectColor::FormDeactivate()
{
    // Clicking elsewhere keeps the colour picked.
    if (isVisible()) {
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
    // Deleting null does nothing, so this may run before the first use or twice; the QPointer
    // empties the slot.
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
    if (!slot)
        slot = new TFrmSelectColor(button ? button->window() : nullptr);
    TFrmSelectColor *picker = slot.data();
    // Not the button that opened it before: that one keeps its colour.
    picker->colorBtn = nullptr;
    picker->defColor = color;
    picker->SetColor(color);
    // Attached after SetColor, so opening the picker does not write the starting colour into the
    // button.
    picker->colorBtn = button;
    picker->isClosing = false;
    picker->show();
    // x is the picker's right edge: a button at 900,200 and a picker 405 wide put the left edge at
    // 495. With no button and both at -1 the picker is not moved.
    if (x != -1 || y != -1)
        picker->move(x - picker->width(), y);
    picker->raise();
    picker->activateWindow();
    return picker;
}

} // namespace designer
