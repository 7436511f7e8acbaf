/*
 * Joins an event of one scene object to a command of a target by way of an action. Init comes
 * first: it keeps both objects and fills the lists. Choosing a command runs lboxCmdItemPressed,
 * which makes it current, hides the window and calls btOKClick, where the current rows are read,
 * the action is found or made and the command is appended. One instance serves repeated uses, so
 * what Init stored stays until the next Init.
 */
#include "designer/pickers/SelectTriggerCmd.h"

#include "designer/actions/ActionHost.h"
#include "designer/actions/ActionModel.h"
#include "designer/actions/FmAction.h"
#include "designer/pickers/PickerItems.h"
#include "foundation/ValueText.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace designer::actions {

using vt::scene::TYAction;

namespace {
// Becomes null by itself when the parent form destroys the picker, so TriggerPicker can then make
// a new one.
QPointer<TFrmSelectTriggerCmd> g_trigger;
}

TFrmSelectTriggerCmd *TriggerPicker(bool create)
{
    if (!g_trigger && create) {
        QWidget *root = ActionHost() ? ActionHost()->RootForm() : nullptr;
        g_trigger = new TFrmSelectTriggerCmd(root);
    }
    return g_trigger.data();
}

TFrmSelectTriggerCmd::TFrmSelectTriggerCmd(QWidget *parent) : TFrmPopupHudBase(parent)
{
    setObjectName(QStringLiteral("FrmSelectTriggerCmd"));
    // Kept between uses: closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(800, 600);
    auto *col = new QVBoxLayout(layRoot());
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_lbTrigger = new QLabel(this);
    m_lbTrigger->setObjectName(QStringLiteral("lbTrigger"));
    m_lboxTrigger = new QListWidget(this);
    m_lboxTrigger->setObjectName(QStringLiteral("lboxTrigger"));
    left->addWidget(m_lbTrigger);
    left->addWidget(m_lboxTrigger, 1);
    auto *right = new QVBoxLayout;
    m_lbCmd = new QLabel(this);
    m_lbCmd->setObjectName(QStringLiteral("lbCmd"));
    m_lboxCmd = new QListWidget(this);
    m_lboxCmd->setObjectName(QStringLiteral("lboxCmd"));
    m_lboxCmd->setViewMode(QListView::IconMode);
    m_lboxCmd->setGridSize(QSize(100, 70));
    m_lboxCmd->setResizeMode(QListView::Adjust);
    // Icon mode lets the user drag items about by default; Static keeps them in place.
    m_lboxCmd->setMovement(QListView::Static);
    m_lboxCmd->setMouseTracking(true);
    // A list's mouse events arrive at its viewport, so the filter must sit there to see moves and
    // presses.
    m_lboxCmd->viewport()->installEventFilter(this);
    right->addWidget(m_lbCmd);
    right->addWidget(m_lboxCmd, 1);
    row->addLayout(left, 1);
    row->addLayout(right, 2);
    col->addLayout(row, 1);
    m_lbHint = new QLabel(this);
    m_lbHint->setObjectName(QStringLiteral("lbHint"));
    col->addWidget(m_lbHint);
    m_btOK = new QPushButton(this);
    m_btOK->setObjectName(QStringLiteral("btOK"));
    m_btOK->hide();
    col->addWidget(m_btOK);
    connect(m_btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    ChooseOnEnter(m_lboxCmd, [this] { lboxCmdItemPressed(m_lboxCmd->currentItem()); });
    setCaption(QStringLiteral("Select trigger and command"));
    RefreshLang();
}

void TFrmSelectTriggerCmd::RefreshLang()
{
    TFrmPopupHudBase::RefreshLang();
    m_btOK->setText(getlang(QStringLiteral("OK")));
}

void TFrmSelectTriggerCmd::showEvent(QShowEvent *event)
{
    // The same window is shown again after closing, so the flag must not carry over from an
    // earlier use.
    isClosing = false;
    TFrmPopupHudBase::showEvent(event);
    setCanResize(true);
}

void TFrmSelectTriggerCmd::closeEvent(QCloseEvent *event)
{
    TFrmPopupHudBase::closeEvent(event);
    isClosing = false;
}

void TFrmSelectTriggerCmd::Init(vt::scene::YObjectBase *aYobj, vt::scene::IYCMDIntf *aTargetObj)
{
    if (!aYobj || !aTargetObj)
        return;
    m_yobj = aYobj;
    m_targetObj = aTargetObj;
    // The plain interface pointer cannot tell when its object is destroyed; this guarded one
    // becomes null, and btOKClick checks it.
    m_targetAnchor = vt::scene::CmdIntfAnchor(aTargetObj);
    m_lboxTrigger->clear();
    m_lbTrigger->setText(FormatS(getlang(QStringLiteral("Trigger conditions of \"%s\":")), {aYobj->name()}));
    for (const QString &ev : aYobj->Events())
        AddTriggerItem(m_lboxTrigger, getlang(ev), ev);
    m_lboxCmd->clear();
    QObject *target = aTargetObj->GetObject();
    targetName = target ? target->objectName() : QString();
    // For a scene object its own name replaces the Qt object name. btOKClick later passes this
    // text on as the target.
    if (auto *yo = vt::scene::GetYObjectBase(target))
        targetName = yo->name();
    m_lbCmd->setText(FormatS(getlang(QStringLiteral("Command of target \"%s\":")), {targetName}));
    for (const QString &key : aTargetObj->GetCmdList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        AddCmdItem(m_lboxCmd, getlang(key), key, target);
    // btOKClick needs a current row in both lists; with the first trigger preset, a single press
    // on a command is enough.
    if (m_lboxTrigger->count() > 0)
        m_lboxTrigger->setCurrentRow(0);
    if (m_lboxCmd->count() > 0)
        m_lboxCmd->setCurrentRow(0);
    m_lbHint->clear();
}

bool TFrmSelectTriggerCmd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lboxCmd->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto *me = static_cast<QMouseEvent *>(event);
            QListWidgetItem *item = m_lboxCmd->itemAt(me->position().toPoint());
            QListWidgetItem *trigger = m_lboxTrigger->currentItem();
            if (item) {
                m_lbHint->setText(UpperFirstChar(
                    FormatS(getlang(QStringLiteral("%s to execute the command of \"%s\"")),
                            {trigger ? trigger->text() : QString(), item->text()}),
                    false));
            } else {
                m_lbHint->clear();
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto *me = static_cast<QMouseEvent *>(event);
            // Other buttons go on to the base class. Both outcomes of a left press return true, so
            // the list never sees it and does not change its current row itself.
            if (me->button() == Qt::LeftButton) {
                if (QListWidgetItem *item = m_lboxCmd->itemAt(me->position().toPoint())) {
                    lboxCmdItemPressed(item);
                    return true;
                }
                // A press beside the items closes the picker.
                hide();
                return true;
            }
        }
    }
    return TFrmPopupHudBase::eventFilter(watched, event);
}

void TFrmSelectTriggerCmd::lboxCmdItemPressed(QListWidgetItem *item)
{
    if (!item)
        return;
    // The filter keeps mouse presses from the list, so the row is made current here, before
    // btOKClick reads it.
    m_lboxCmd->setCurrentItem(item);
    hide();
    btOKClick();
}

void TFrmSelectTriggerCmd::btOKClick()
{
    QListWidgetItem *trigger = m_lboxTrigger->currentItem();
    QListWidgetItem *command = m_lboxCmd->currentItem();
    vt::scene::YObjectBase *yo = m_yobj.data();
    IActionHost *host = ActionHost();
    TFmAction *panel = ActionPanel();
    // Either object may have been destroyed since Init; then nothing is bound and the window just
    // hides.
    if (yo && trigger && command && m_targetAnchor) {
        if (host)
            host->ExpandActionArea();
        const QString event = UpperFirstChar(TagText(trigger), false);
        if (panel && !event.isEmpty()) {
            QVariant v;
            // The property named by the event holds the name of the bound action. A value that is
            // blank after trimming counts as unbound.
            vt::ui::GetPropertyByPath(yo, event, v);
            const QString bound = v.toString().trimmed();
            TYAction *action = nullptr;
            QString name = bound;
            // A bound name counts only if the panel can select it; otherwise action stays null and
            // one is made below.
            if (!bound.isEmpty() && panel->SelectAction(bound))
                action = panel->GetActionByName(bound);
            if (!action) {
                // No action yet, or the event names one that is gone: make
                // it (under a free name) and bind the event to it.
                if (name.isEmpty())
                    name = yo->name() + event;
                // Object Button1 with event OnClick and nothing bound starts from Button1OnClick;
                // a bound but missing Act5 starts from Act5. The name returned here goes both to
                // the new action and into the property, so the two agree.
                name = panel->GetUnqNameByLbox(name, 1, false);
                action = panel->CreateAction(name, true);
                vt::ui::SetPropertyByPath(yo, event, name);
            }
            if (action)
                panel->AddTargetCMD(action, targetName, TagText(command));
        }
    }
    hide();
}

} // namespace designer::actions
