// The designer's options: whether the design canvas draws its background
// grid. Opened modally; it frees itself when closed.
#pragma once

#include "designer/dialogs/HudBase.h"

#include <functional>

class QCheckBox;

namespace designer {

class TFrmDesigOption : public TfrmHudBase
{
    Q_OBJECT
public:
    // onGridChanged: the canvas draws or drops its grid at once.
    explicit TFrmDesigOption(QWidget *parent = nullptr, std::function<void(bool)> onGridChanged = {});

    void RefreshLang() override;
    QCheckBox *chbShowBgGrid() const { return m_chbShowBgGrid; }
    bool IsIniting = false;

private:
    void chbShowBgGridChange(bool checked);

    QCheckBox *m_chbShowBgGrid = nullptr;
    std::function<void(bool)> m_onGridChanged;
};

} // namespace designer
