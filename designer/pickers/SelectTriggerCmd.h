// The trigger-and-command picker: opened when a drag line links the
// selected object to a target. It asks which event of the object shall
// trigger and which command of the target shall run; OK binds the event to
// an action (the one it names, or a new one named after the object and the
// event) and appends the command to it. Made once and kept: closing and
// losing the focus only hide it.
#pragma once

#include "designer/dialogs/HudBase.h"

#include <QPointer>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vt::scene {
class IYCMDIntf;
class YObjectBase;
} // namespace vt::scene

namespace designer::actions {

class TFrmSelectTriggerCmd : public TFrmPopupHudBase
{
    Q_OBJECT

public:
    explicit TFrmSelectTriggerCmd(QWidget *parent = nullptr);

    // Fills both lists (nothing unless both are given); the first trigger
    // and the first command are selected.
    void Init(vt::scene::YObjectBase *aYobj, vt::scene::IYCMDIntf *aTargetObj);
    void RefreshLang() override;
    void btOKClick();
    // A press on a command item: hide, then OK.
    void lboxCmdItemPressed(QListWidgetItem *item);

    QString targetName;
    QListWidget *lboxTrigger() const { return m_lboxTrigger; }
    QListWidget *lboxCmd() const { return m_lboxCmd; }
    QLabel *lbTrigger() const { return m_lbTrigger; }
    QLabel *lbCmd() const { return m_lbCmd; }
    QLabel *lbHint() const { return m_lbHint; }
    vt::scene::YObjectBase *yobj() const { return m_yobj.data(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<vt::scene::YObjectBase> m_yobj;
    QPointer<QObject> m_targetAnchor;
    vt::scene::IYCMDIntf *m_targetObj = nullptr;
    QLabel *m_lbTrigger;
    QLabel *m_lbCmd;
    QLabel *m_lbHint;
    QListWidget *m_lboxTrigger;
    QListWidget *m_lboxCmd;
    QPushButton *m_btOK;
};

// The program's one trigger picker, made on first use when asked.
TFrmSelectTriggerCmd *TriggerPicker(bool create);

} // namespace designer::actions
