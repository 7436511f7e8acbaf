// The action editor: the panel of the open theme's actions in the designer.
// On the left the actions, each with a check box that asks before deleting
// its action; on the right the commands of the selected action on a
// timeline under a time ruler, with the buttons that add a command by the
// target picker or by a drag line and that delete the current command.
// Menus on the lists add, rename, delete and reorder.
//
// There is one panel for the program run (ActionPanel()); the main form
// places it in its "Action and Command" area, clears it before every theme
// load and refills it after (UpdateData).
#pragma once

#include "designer/frames/FrameBases.h"
#include "designer/pickers/SelectTarget.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QScrollArea;
class QScrollBar;
class QToolButton;

namespace vt::scene {
class TYAction;
class TYCommand;
} // namespace vt::scene

namespace designer::actions {

class IActionHost;
class TCmdTimeline;
class TDragLineButton;
class TFrmSelectTarget;

class TFmAction : public vt::frames::TFmBase
{
    Q_OBJECT

public:
    explicit TFmAction(IActionHost *host, QWidget *parent = nullptr);
    ~TFmAction() override;

    void DoCreate() override;
    void DoDestroy() override;
    void RefreshLang() override;
    // Rebuilds both lists from the theme's actions and selects the first.
    void UpdateData();
    // Empties both lists (before a theme load).
    void Clear();

    // A new enabled action of that name at the end of the theme's list,
    // with its checked item; selected when asked.
    vt::scene::TYAction *CreateAction(const QString &aActionName, bool aNeedSelect);
    // Selects the first action of that name (without case); false for none.
    bool SelectAction(const QString &aActionName);
    // The action of that name (without case, trimmed), or null.
    vt::scene::TYAction *GetActionByName(const QString &aActionName) const;
    // Appends a command to an action and shows it as the current row.
    vt::scene::TYCommand *AddTargetCMD(vt::scene::TYAction *aAc, const QString &aTarget, const QString &aCmd);
    // A name no action item carries (see UniqueName).
    QString GetUnqNameByLbox(const QString &aName, int aStart, bool aStartWithNumb) const;
    // Re-places a command's bar and renews its text.
    void UpdateCmd(vt::scene::TYCommand *Cm);

    // ---- the buttons and menus ---------------------------------------------
    void imgAddActionClick();
    void sbtAddCmdClick();
    void sbtDelCmdClick();
    void miMovePrevClick();
    void miMoveNextClick();
    void miRenameAcClick();
    // The check box of the selected action, or Delete Action: asks, then
    // deletes the action or checks its box again.
    void lboxActionChangeCheck();

    // ---- state, for the designer and tests -----------------------------------
    vt::scene::TYAction *SelectedAction() const;
    vt::scene::TYCommand *CurrentCommand() const;
    QStringList ActionNames() const;
    QListWidget *lboxAction() const { return m_lboxAction; }
    TCmdTimeline *timeline() const { return m_timeline; }
    QScrollBar *scbarRight() const { return m_scbarRight; }
    QToolButton *sbtAddCmd() const { return m_sbtAddCmd; }
    QToolButton *sbtDelCmd() const { return m_sbtDelCmd; }
    TDragLineButton *sbtDragline() const { return m_sbtDragline; }
    QMenu *pmCmd() const { return m_pmCmd; }
    QMenu *pmAction() const { return m_pmAction; }
    TFrmSelectTarget *targetPicker() const { return m_targetPicker.data(); }
    IActionHost *host() const { return m_host; }

private:
    void buildPanel();
    void lboxActionChange();
    void ShowActionCmds(vt::scene::TYAction *ac);
    void CreateCMDItem(vt::scene::TYCommand *cm);
    void UpdateScrollBar();
    void UpdateAllCmdRcState();
    void UpdateCmParams(int row);
    void showCommand(int row);
    void showCurrentControl();
    void openTargetPicker(vt::scene::TYAction *ac);
    QListWidgetItem *itemOf(const vt::scene::TYAction *ac) const;
    vt::scene::TYAction *actionOf(const QListWidgetItem *item) const;
    void onBarPressed(int row, Qt::MouseButton button, QPoint globalPos);
    void onEmptyPressed(int row, Qt::MouseButton button, QPoint globalPos);
    void selectRow(int row);
    void moveCommand(int by);

    IActionHost *m_host;
    QLabel *m_lbTrigger = nullptr;
    QLabel *m_lbParams = nullptr;
    QToolButton *m_imgAddAction = nullptr;
    QListWidget *m_lboxAction = nullptr;
    QScrollArea *m_hscbCmd = nullptr;
    TCmdTimeline *m_timeline = nullptr;
    QScrollBar *m_scbarRight = nullptr;
    TDragLineButton *m_sbtDragline = nullptr;
    QToolButton *m_sbtAddCmd = nullptr;
    QToolButton *m_sbtDelCmd = nullptr;
    QMenu *m_pmCmd = nullptr;
    QMenu *m_pmAction = nullptr;
    QAction *m_miAddCmd = nullptr;
    QAction *m_miDelCmd = nullptr;
    QAction *m_miMovePrev = nullptr;
    QAction *m_miMoveNext = nullptr;
    QAction *m_miAddAc = nullptr;
    QAction *m_miRenameAc = nullptr;
    QAction *m_miDelAc = nullptr;
    QPointer<TFrmSelectTarget> m_targetPicker;
    // Guards: the action list's while its check is restored, the rows'
    // while they are rebuilt.
    int m_actionTag = 0;
    int m_cmdTag = 0;
};

// The program's one action panel, or null.
TFmAction *ActionPanel();

// Installs the action editor into the designer's main form: the panel's
// factory, the events frame and the command frames of the property panel.
void InstallActionEditor();

} // namespace designer::actions
