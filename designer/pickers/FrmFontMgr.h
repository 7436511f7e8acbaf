// The font manager: the theme's private fonts (the font files of its Fonts
// folder), registered for the designer while the theme is open. Import copies
// a font into <theme>/Fonts and registers it; Delete and Clear unregister and
// remove files, but only files inside <theme>/Fonts; a click on a font tries
// it on the text at once, and Cancel gives the text its family back.
#pragma once

#include "designer/dialogs/HudBase.h"

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace designer {

class TfrmFontMgr : public TfrmHudBase
{
    Q_OBJECT
public:
    // A family and its file; an empty file: the family the text had.
    using TCustomFontChanged = std::function<void(const QString &family, const QString &file)>;

    explicit TfrmFontMgr(QWidget *parent = nullptr);
    ~TfrmFontMgr() override;

    enum { FileRole = Qt::UserRole, FamilyRole };

    QString oldFamily;
    TCustomFontChanged OnCustomFontChanged;
    // Cancel or Esc ended it.
    bool cancelled = false;
    // Told once when the manager closes, with cancelled.
    std::function<void(bool cancelled)> OnClosed;

    // Tests answer instead of the message box.
    std::function<void(const QString &text)> message;

    void RefreshLang() override;
    QListWidgetItem *AddFontItem(const QString &family, const QString &file);
    void InitList();
    static QString RootPath();
    void restoreFont();

    void lboxFontChange();
    void btImportClick();
    void btDelClick();
    void btClearClick();
    void btnCancelClick();

    QListWidget *lboxFont() const { return m_lboxFont; }
    QPushButton *btImport() const { return m_btImport; }
    QPushButton *btDel() const { return m_btDel; }
    QPushButton *btClear() const { return m_btClear; }
    QPushButton *btnCancel() const { return m_btnCancel; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void FormDeactivate() override;

private:
    bool isPrivateFamily(const QString &family) const;
    // The file lies in the theme's Fonts folder (links resolved).
    static bool isInThemeFonts(const QString &file);
    void say(const QString &text);

    bool m_busy = false;
    QListWidget *m_lboxFont = nullptr;
    QPushButton *m_btImport = nullptr;
    QPushButton *m_btDel = nullptr;
    QPushButton *m_btClear = nullptr;
    QPushButton *m_btnCancel = nullptr;
};

// Opens the one font manager (not modal) for a text of that family. With x
// and y other than -1 its right edge goes to x and its top to y.
TfrmFontMgr *ShowFontMgr(const QString &family, int x, int y, const TfrmFontMgr::TCustomFontChanged &listener,
                         QWidget *parent = nullptr);
// The manager while it is open.
TfrmFontMgr *FrmFontMgr();

} // namespace designer
