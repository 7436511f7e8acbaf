// The colour picker of the property frames: one for the whole designer,
// opened beside a colour button and hidden (never freed) between uses. The
// button follows every change at once, so the edited object changes while the
// user picks; Cancel or Esc gives the button its first colour back. Clicking
// elsewhere hides the picker and keeps the colour picked.
#pragma once

#include "designer/dialogs/HudBase.h"
#include "foundation/ValueText.h"

#include <QPointer>

#include <functional>

class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace vt::frames {
class TColorButton;
}

namespace designer {

// Saturation from left to right and brightness from top to bottom for one
// hue, with alpha. It keeps the exact colour it was given, so a colour set
// from a text or a box comes back unchanged; a press or drag picks a new one.
class TColorQuad : public QWidget
{
    Q_OBJECT
public:
    explicit TColorQuad(QWidget *parent = nullptr);

    AlphaColor color() const { return m_color; }
    int alpha() const { return qAlpha(m_color); }
    double hue() const { return m_hue; }
    // Signals colorChanged (also when it is the same colour).
    void setColor(AlphaColor c);
    // The same saturation and brightness under another hue.
    void setHue(double hue);
    void setAlpha(int alpha);
    // A pick at a point of the area (tests use it for presses).
    void pickAt(const QPointF &at);

Q_SIGNALS:
    void colorChanged(AlphaColor color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void fromHsv();
    AlphaColor m_color = 0xFFFFFFFFu;
    double m_hue = 0, m_sat = 0, m_val = 1;
};

// The hue from top (red) to bottom (red again).
class THueStrip : public QWidget
{
    Q_OBJECT
public:
    explicit THueStrip(QWidget *parent = nullptr);
    double hue() const { return m_hue; }
    // Shows the hue without signalling.
    void setHue(double hue);
    void pickAt(const QPointF &at);

Q_SIGNALS:
    void hueChanged(double hue);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    double m_hue = 0;
};

class TFrmSelectColor : public TfrmHudBase
{
    Q_OBJECT
public:
    using TColorChangeFunc = std::function<void(QObject *sender, AlphaColor color)>;

    explicit TFrmSelectColor(QWidget *parent = nullptr);

    QPointer<vt::frames::TColorButton> colorBtn;
    AlphaColor defColor = 0xFFFFFFFFu;
    TColorChangeFunc OnColorChange;
    bool IsColorChanging = false;

    void RefreshLang() override;
    // The colour set on the hue strip and the area: every control follows
    // and the button takes it.
    void SetColor(AlphaColor color);
    AlphaColor color() const;

    TColorQuad *cq() const { return m_cq; }
    THueStrip *cp() const { return m_cp; }
    QWidget *cb() const { return m_cb; }
    QSlider *atb() const { return m_atb; }
    QSpinBox *nbR() const { return m_nb[0]; }
    QSpinBox *nbG() const { return m_nb[1]; }
    QSpinBox *nbB() const { return m_nb[2]; }
    QSpinBox *nbA() const { return m_nb[3]; }
    QLineEdit *edtRGBA() const { return m_edtRGBA; }
    QToolButton *swatch(int i) const { return m_swatches[i]; }
    QPushButton *btnCancel() const { return m_btnCancel; }

    void btnCancelClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void FormDeactivate() override;

private:
    void cqChange(AlphaColor c);
    void nbChange();
    void edtRGBAChange();

    TColorQuad *m_cq = nullptr;
    THueStrip *m_cp = nullptr;
    QWidget *m_cb = nullptr;
    QSlider *m_atb = nullptr;
    QSpinBox *m_nb[4] = {};
    QLineEdit *m_edtRGBA = nullptr;
    QToolButton *m_swatches[5] = {};
    QPushButton *m_btnCancel = nullptr;
    QLabel *m_labels[5] = {};
};

// Opens the one picker for the button with that colour. With x and y both
// -1 the picker's right edge goes to the button's left edge and its top to
// the button's top; otherwise its right edge to x and its top to y.
TFrmSelectColor *ShowSelectColor(vt::frames::TColorButton *button, AlphaColor color, int x = -1, int y = -1);
// The picker while it exists (null before the first use).
TFrmSelectColor *FrmSelectColor();
// Frees the picker (the designer closes).
void FreeSelectColor();

} // namespace designer
