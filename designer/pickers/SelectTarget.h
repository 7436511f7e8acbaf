// The target-and-command picker of one action: a tree of every possible
// target (the current object, the controls, the data sources, the theme
// itself and the script's functions) and the chosen target's commands; a
// click on a command appends it to the action. Made for one opening; it
// closes (and goes) when a command is chosen or it loses the focus.
#pragma once

#include "designer/dialogs/HudBase.h"
#include "scene/Actions.h"

#include <QPointer>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace designer::actions {

class TFrmSelectTarget : public TFrmPopupHudBase
{
    Q_OBJECT

public:
    TFrmSelectTarget(vt::scene::TYAction *ac, QWidget *parent = nullptr);

    void RefreshLang() override;
    // Fills the target tree and the chosen target's commands.
    void FormShow();
    void tvTargetClick();
    void UpdateCmdBox(vt::scene::IYCMDIntf *ic);
    void UpdateCmdBoxScript();
    void lboxcmdItemClick(QListWidgetItem *item);

    vt::scene::TYAction *action() const { return m_ac.data(); }
    QTreeWidget *tvTarget() const { return m_tvTarget; }
    QListWidget *lboxCmd() const { return m_lboxCmd; }
    QLabel *lbHint() const { return m_lbHint; }
    // The node of a target name (tag text), or null.
    QTreeWidgetItem *nodeOf(const QString &tagText) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<vt::scene::TYAction> m_ac;
    QLabel *m_lbTarget;
    QLabel *m_lbcmd;
    QLabel *m_lbHint;
    QTreeWidget *m_tvTarget;
    QListWidget *m_lboxCmd;
    bool m_showing = false;
    bool m_filled = false;
};

} // namespace designer::actions
