#pragma once
// The settings page of the shortcut source: its icon picture (click it to
// choose another), caption, target (typed, or chosen from the target menu
// built from the "shortcut_list" of strings.json), parameters and window
// mode.
#include "datasources/SettingPageBase.h"
#include "datasources/ShortcutData.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

class TFmSettingPageShortcut : public TFmSettingPageBase
{
    Q_OBJECT

public:
    static constexpr int kHeight = 254;

    // Made through TFmSettingPageBase::Create<TFmSettingPageShortcut>(source).
    explicit TFmSettingPageShortcut(TvtShortcutData *aDs);

    void SaveData() override;
    void RefreshLang() override;
    QString Caption() const override { return QStringLiteral("Shortcut"); }
    void UpdateData() override;

    // The target menu, built anew from strings.json: a "-" is a separator,
    // any other element an item captioned with its translation whose data
    // is the element itself. Shown below the button when it has items.
    void BuildTargetMenu();
    // What choosing a menu item does with its element.
    void ChooseTarget(const QString &tag);
    // The picture chosen for the icon (shown, and copied into the theme's
    // Icons folder on SaveData); a file that does not load is ignored.
    bool ChoosePicture(const QString &file);
    QString NewPictureFile() const { return m_newPicture; }

    QLabel *imgicon = nullptr;
    QLabel *lbName = nullptr;
    QLineEdit *edtName = nullptr;
    QLabel *lbTarget = nullptr;
    QLineEdit *edtTarget = nullptr;
    QPushButton *btTarget = nullptr;
    QMenu *pm = nullptr;
    QLabel *lbParam = nullptr;
    QLineEdit *edtParam = nullptr;
    QLabel *lbRun = nullptr;
    QComboBox *combRun = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TvtShortcutData *sd() const { return static_cast<TvtShortcutData *>(ds()); }
    void showPicture(const QString &file);

    QString m_newPicture;
};
