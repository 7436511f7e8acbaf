// The colour picker of the property frames: one for the whole designer,
// opened beside a colour button and hidden (never freed) between uses. The
// button follows every change at once, so the edited object changes while the
// user picks; Cancel or Esc gives the button its first colour back. Clicking
// elsewhere hides the picker and keeps the colour picked.
#pragma once

#include "designer/dialogs/HudBase.h"
#include "designer/frames/ColorArea.h"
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

using vt::frames::TColorQuad;
using vt::frames::THueStrip;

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
    // Return: hides the picker keeping the colour picked.
    void keepColorAndHide();

    TColorQuad *m_cq = nullptr;
    THueStrip *m_cp = nullptr;
    QWidget *m_cb = nullptr;
    QSlider *m_atb = nullptr;
    QSpinBox *m_nb[4] = {};
    QLineEdit *m_edtRGBA = nullptr;
    QToolButton *m_swatches[5] = {};
    QPushButton *m_btnCancel = nullptr;
    QLabel *m_labels[5] = {};
    bool m_typing = false;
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
