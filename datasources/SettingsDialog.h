#pragma once
// The modal dialog that shows one data source's settings page, with the
// buttons OK, Apply and Cancel. Apply saves the page into its source (any
// number of times); OK applies and closes; Cancel closes, keeping what an
// earlier Apply saved. The page becomes the dialog's child and goes with it.
#include <QDialog>
#include <QPointer>

class QPushButton;
class QVBoxLayout;
class TFmSettingPageBase;

class TFrmDsShowSetting : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 550;
    static constexpr int kClientHeight = 308;
    // The dialog is this much higher than the page it shows.
    static constexpr int kFrameExtraHeight = 100;

    explicit TFrmDsShowSetting(QWidget *parent = nullptr);

    // Places the page at the top of the dialog and fits the dialog's height
    // to it; null shows no page.
    void InitFramePage(TFmSettingPageBase *frame);
    TFmSettingPageBase *fm() const { return m_fm; }

    void RefreshLang();
    // The page's SaveData, when there is a page.
    void Apply();

    QPushButton *btOK() const { return m_btOK; }
    QPushButton *btApply() const { return m_btApply; }
    QPushButton *btCancel() const { return m_btCancel; }
    QWidget *layRoot() const { return m_layRoot; }

private:
    QPointer<TFmSettingPageBase> m_fm;
    QWidget *m_layRoot = nullptr;
    QVBoxLayout *m_rootLayout = nullptr;
    QPushButton *m_btOK = nullptr;
    QPushButton *m_btApply = nullptr;
    QPushButton *m_btCancel = nullptr;
};
