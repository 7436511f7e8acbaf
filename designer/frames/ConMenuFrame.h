// The context-menu editor ("Popup menu"): the shown object's menu items in
// a list (title, the action it runs as a detail line, a check box), Add,
// Edit and Delete, and an edit panel of rows ("Title", "IsChecked",
// "Enabled", "OnClick") bound to the edited item, closed by Done or
// Cancel. Cancel leaves the menu as it was: a new item goes, an edited one
// gets its values back. Toggling a row's check box deletes its item a
// moment later, unless another object is shown by then.
#pragma once

#include "designer/frames/RowBuilder.h"

#include <QPointer>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QWidget;

namespace vt::scene {
class TYMenuItem;
} // namespace vt::scene

namespace vt::frames {

class TFmConMenu : public TFmYConBase
{
    Q_OBJECT

public:
    explicit TFmConMenu(QWidget *parent = nullptr);
    ~TFmConMenu() override;

    bool CanVisible(const RShownObj &aObj) override;
    void UpdateDataCon(vt::ui::Control *aCon) override;
    void RefreshLang() override;

    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btDoneClick();
    void btCancelClick();
    // The OnClick row's go button: the action of the box (shown, or made
    // and given its first command through the target picker), then Done.
    void btGoClick();
    // How long after a row's check box was toggled its item goes.
    static constexpr int DeleteDelayMs = 100;

    bool IsEditing() const { return m_editing != nullptr; }
    QPointer<vt::scene::YControlBase> ycon;
    QListWidget *lbMenu;
    // Why Done did not close the edit panel.
    QLabel *lbHint;
    QToolButton *btAdd;
    QToolButton *btEdit;
    QToolButton *btDelete;
    QToolButton *btDone;
    QToolButton *btCancel;
    TRowBuilder &Builder() { return m_builder; }

private:
    struct Saved
    {
        QString text;
        bool isChecked = false;
        bool enabled = true;
        QString onClick;
    };
    // An edited item without a title cannot be kept: says so, true.
    bool titleIsMissing();
    void fillList();
    void showEditor(bool on);
    void editItem(vt::scene::TYMenuItem *item, bool isNew);
    void showRow(QListWidgetItem *row, const vt::scene::TYMenuItem *item);
    void rowToggled(QListWidgetItem *row);
    static vt::scene::TYMenuItem *itemOf(const QListWidgetItem *row);

    TRowBuilder m_builder;
    QWidget *m_toolbar;
    QWidget *m_confirm;
    vt::scene::TYMenuItem *m_editing = nullptr;
    bool m_editingIsNew = false;
    Saved m_saved;
};

} // namespace vt::frames
