/*
 * Runs the action editor: a list of the theme's actions beside a timeline of the selected action's
 * commands. Selecting an action rebuilds the timeline from its commands, bar drags are written
 * back into them, and the chosen command is passed to the host for display. Timeline rows hold
 * plain pointers and list items hold addresses of data owned elsewhere, so a deletion clears the
 * views before the data goes. The initialising flag and m_actionTag mark changes made by the panel
 * itself, so that its list handlers do not take them for user input.
 */
#include "designer/actions/FmAction.h"

#include "designer/actions/ActionHost.h"
#include "designer/actions/ActionModel.h"
#include "designer/actions/CmdTimeline.h"
#include "designer/pickers/DragLine.h"
#include "designer/pickers/DragLineTargets.h"
#include "designer/pickers/SelectTarget.h"
#include "designer/pickers/SelectTriggerCmd.h"
#include "designer/frames/Propertys.h"
#include "foundation/Lang.h"
#include "foundation/ValueText.h"
#include "platform/os/Asker.h"
#include "scene/Actions.h"
#include "themes/ThemeLoader.h"
#include "platform/os/Chooser.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace designer::actions {

using vt::scene::TYAction;
using vt::scene::TYCommand;

namespace {

// The panel built last. As a QPointer it reads null after the panel is destroyed, so callers of
// ActionPanel must check it.
QPointer<TFmAction> g_panel;

// ActionRole holds the action's address as an integer. TagTextRole holds the untranslated name,
// since the item text may be a translation of it.
constexpr int ActionRole = Qt::UserRole + 1;
constexpr int TagTextRole = Qt::UserRole + 2;

// Raises a counter for the length of a scope and lowers it on every way out, early returns
// included. A counter lets guards nest: two of them take it from 0 to 2, and it is back at 0 only
// when both have ended.
struct Guard
{
    int &tag;
    explicit Guard(int &t) : tag(t) { ++tag; }
    ~Guard() { --tag; }
};

} // namespace

TFmAction *ActionPanel()
{
    return g_panel.data();
}

TFmAction::TFmAction(IActionHost *host, QWidget *parent) : TFmBase(parent), m_host(host)
{
    setObjectName(QStringLiteral("FmAction"));
    g_panel = this;
    buildPanel();
}

TFmAction::~TFmAction()
{
    // The picker is parented to the host's root form when there is a host, so destroying this
    // panel would not take it along.
    delete m_targetPicker.data();
    // A newer panel may have registered itself since, and its entry must survive. Clearing here,
    // before the base destructors run, keeps ActionPanel from handing out a half-destroyed panel.
    if (g_panel == this)
        g_panel.clear();
}

void TFmAction::buildPanel()
{
    resize(966, 200);
    auto *panelRow = new QHBoxLayout(this);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->setSpacing(0);

    auto *left = new QWidget(this);
    left->setFixedWidth(200);
    auto *leftCol = new QVBoxLayout(left);
    leftCol->setContentsMargins(0, 0, 0, 0);
    leftCol->setSpacing(0);
    auto *header = new QHBoxLayout;
    m_lbTrigger = new QLabel(left);
    m_lbTrigger->setObjectName(QStringLiteral("lbTrigger"));
    m_imgAddAction = new QToolButton(left);
    m_imgAddAction->setObjectName(QStringLiteral("imgAddAction"));
    m_imgAddAction->setText(QStringLiteral("+"));
    header->addWidget(m_lbTrigger, 1);
    header->addWidget(m_imgAddAction);
    leftCol->addLayout(header);
    m_lboxAction = new QListWidget(left);
    m_lboxAction->setObjectName(QStringLiteral("lboxAction"));
    m_lboxAction->setContextMenuPolicy(Qt::CustomContextMenu);
    leftCol->addWidget(m_lboxAction, 1);
    m_lbParams = new QLabel(left);
    m_lbParams->setObjectName(QStringLiteral("lbParams"));
    m_lbParams->hide();
    panelRow->addWidget(left);

    auto *right = new QWidget(this);
    auto *rightCol = new QVBoxLayout(right);
    rightCol->setContentsMargins(0, 0, 0, 0);
    rightCol->setSpacing(0);
    auto *strip = new QHBoxLayout;
    strip->addStretch(1);
    m_sbtDragline = new TDragLineButton(right);
    m_sbtDragline->setObjectName(QStringLiteral("sbtDragline"));
    m_sbtAddCmd = new QToolButton(right);
    m_sbtAddCmd->setObjectName(QStringLiteral("sbtAddCmd"));
    m_sbtAddCmd->setText(QStringLiteral("+"));
    m_sbtDelCmd = new QToolButton(right);
    m_sbtDelCmd->setObjectName(QStringLiteral("sbtDelCmd"));
    m_sbtDelCmd->setText(QStringLiteral("-"));
    strip->addWidget(m_sbtDragline);
    strip->addWidget(m_sbtAddCmd);
    strip->addWidget(m_sbtDelCmd);
    rightCol->addLayout(strip);
    auto *body = new QHBoxLayout;
    m_hscbCmd = new QScrollArea(right);
    m_hscbCmd->setObjectName(QStringLiteral("hscbCmd"));
    m_hscbCmd->setWidgetResizable(true);
    // The scroll area moves the timeline sideways only. Vertical movement goes through
    // m_scbarRight into the timeline's own offset, which lets the ruler stay in place while the
    // rows move.
    m_hscbCmd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_hscbCmd->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_timeline = new TCmdTimeline;
    // The timeline is created without a parent; setWidget makes the scroll area its owner.
    m_hscbCmd->setWidget(m_timeline);
    body->addWidget(m_hscbCmd, 1);
    m_scbarRight = new QScrollBar(Qt::Vertical, right);
    m_scbarRight->setObjectName(QStringLiteral("scbarRight"));
    m_scbarRight->setSingleStep(0);
    body->addWidget(m_scbarRight);
    rightCol->addLayout(body, 1);
    panelRow->addWidget(right, 1);

    m_pmCmd = new QMenu(this);
    // The menu entries start without text, and RefreshLang fills them in for the current language.
    m_miAddCmd = m_pmCmd->addAction(QString());
    m_miDelCmd = m_pmCmd->addAction(QString());
    m_pmCmd->addSeparator();
    m_miMovePrev = m_pmCmd->addAction(QString());
    m_miMoveNext = m_pmCmd->addAction(QString());
    m_pmAction = new QMenu(this);
    m_miAddAc = m_pmAction->addAction(QString());
    m_miRenameAc = m_pmAction->addAction(QString());
    m_miDelAc = m_pmAction->addAction(QString());

    connect(m_imgAddAction, &QToolButton::clicked, this, [this] { imgAddActionClick(); });
    connect(m_sbtAddCmd, &QToolButton::clicked, this, [this] { sbtAddCmdClick(); });
    connect(m_sbtDelCmd, &QToolButton::clicked, this, [this] { sbtDelCmdClick(); });
    connect(m_miAddCmd, &QAction::triggered, this, [this] { sbtAddCmdClick(); });
    connect(m_miDelCmd, &QAction::triggered, this, [this] { sbtDelCmdClick(); });
    connect(m_miMovePrev, &QAction::triggered, this, [this] { miMovePrevClick(); });
    connect(m_miMoveNext, &QAction::triggered, this, [this] { miMoveNextClick(); });
    connect(m_miAddAc, &QAction::triggered, this, [this] { imgAddActionClick(); });
    connect(m_miRenameAc, &QAction::triggered, this, [this] { miRenameAcClick(); });
    // The menu's Delete and a click on an action's check box end in the same handler, which asks
    // before it deletes.
    connect(m_miDelAc, &QAction::triggered, this, [this] { lboxActionChangeCheck(); });
    connect(m_pmCmd, &QMenu::aboutToShow, this, [this] { m_miDelCmd->setEnabled(m_timeline->currentRow() >= 0); });
    connect(m_lboxAction, &QListWidget::currentRowChanged, this, [this] { lboxActionChange(); });
    // This signal comes for text and data changes as well as for the check box, so the panel's own
    // edits of an item must run under m_actionTag or they would bring up the delete question. The
    // changed item is made current first because lboxActionChangeCheck works on the current item.
    connect(m_lboxAction, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (IsIniting() || m_actionTag)
            return;
        if (m_lboxAction->currentItem() != item)
            m_lboxAction->setCurrentItem(item);
        lboxActionChangeCheck();
    });
    connect(m_lboxAction, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_pmAction->popup(m_lboxAction->viewport()->mapToGlobal(p)); });

    connect(m_timeline, &TCmdTimeline::barPressed, this, &TFmAction::onBarPressed);
    connect(m_timeline, &TCmdTimeline::emptyPressed, this, &TFmAction::onEmptyPressed);
    // During a drag the new geometry goes straight into the command; the property panel is told at
    // release, when showCommand runs with the final values.
    connect(m_timeline, &TCmdTimeline::barMoved, this, [this](int row) { UpdateCmParams(row); });
    connect(m_timeline, &TCmdTimeline::barReleased, this, [this](int row) { showCommand(row); });
    connect(m_timeline, &TCmdTimeline::handlePressed, this, [this](int row) { selectRow(row); });
    connect(m_timeline, &TCmdTimeline::handleMoved, this, [this](int row) { UpdateCmParams(row); });
    connect(m_timeline, &TCmdTimeline::handleReleased, this, [this](int row) { showCommand(row); });
    connect(m_timeline, &TCmdTimeline::enabledToggled, this, [this](int row, bool on) {
        if (TYCommand *cm = m_timeline->row(row).cm)
            cm->enabled = on;
    });
    // The wheel moves the scroll bar and not the timeline, so the two cannot drift apart. A notch
    // up lowers the value by 5, and the bar limits the result: from 3 it stops at 0 instead of -2.
    connect(m_timeline, &TCmdTimeline::wheelNotch, this, [this](int direction) {
        m_scbarRight->setValue(m_scbarRight->value() + (direction > 0 ? -5 : 5));
    });
    connect(m_scbarRight, &QScrollBar::valueChanged, m_timeline, &TCmdTimeline::setScrollY);

    m_sbtDragline->onPress = [this] {
        // While a trigger picker is on screen the press starts no drag line. Without a host the
        // line runs over this panel's own window at scale 1.0.
        if (TFrmSelectTriggerCmd *picker = TriggerPicker(false); picker && picker->isVisible())
            return false;
        StartDragLine(m_host ? m_host->RootForm() : window(), m_sbtDragline, m_host ? m_host->DesignScale() : 1.0,
                      OnActionTargetDragLineSelected, OnActionTargetDragValid);
        return true;
    };
}

void TFmAction::DoCreate()
{
    TFmBase::DoCreate();
    m_cmdTag = 0;
    m_actionTag = 0;
}

void TFmAction::DoDestroy()
{
    // The rows point at commands they do not own, so they are dropped while the panel is being
    // taken down.
    m_timeline->clear();
}

void TFmAction::RefreshLang()
{
    m_lbTrigger->setText(Lang(QStringLiteral("Actions")));
    m_lbParams->setText(Lang(QStringLiteral("Params")));
    m_miAddCmd->setText(Lang(QStringLiteral("Add")));
    m_miDelCmd->setText(Lang(QStringLiteral("Delete")));
    m_miAddAc->setText(Lang(QStringLiteral("Add")));
    m_miRenameAc->setText(Lang(QStringLiteral("Rename")));
    m_miDelAc->setText(Lang(QStringLiteral("Delete")));
    m_miMoveNext->setText(Lang(QStringLiteral("Move to Next")));
    m_miMovePrev->setText(Lang(QStringLiteral("Move to Prev")));
    m_sbtAddCmd->setToolTip(Lang(QStringLiteral("Add Command")));
    m_sbtDelCmd->setToolTip(Lang(QStringLiteral("Delete")));
    m_imgAddAction->setToolTip(Lang(QStringLiteral("Add Action")));
    // The buttons show signs only: assistive tools read these names.
    m_sbtAddCmd->setAccessibleName(Lang(QStringLiteral("Add Command")));
    m_sbtDelCmd->setAccessibleName(Lang(QStringLiteral("Delete Command")));
    m_imgAddAction->setAccessibleName(Lang(QStringLiteral("Add Action")));
    m_sbtDragline->setAccessibleName(Lang(QStringLiteral("Drag to pick a target")));
    m_lboxAction->setAccessibleName(Lang(QStringLiteral("Actions")));
    m_timeline->setAccessibleName(Lang(QStringLiteral("Commands")));
}

// ---- the action list --------------------------------------------------------------

void TFmAction::Clear()
{
    // Clearing the list changes its current row, and the flag stops that signal from running
    // lboxActionChange halfway through.
    SetIniting(true);
    m_timeline->clear();
    m_lboxAction->clear();
    SetIniting(false);
    m_sbtAddCmd->setEnabled(false);
    m_sbtDelCmd->setEnabled(false);
    m_sbtDragline->setEnabled(false);
}

// Rebuilds the whole panel from the loader. Without a loader both views stay empty and the add,
// delete and drag buttons stay disabled; with one, the first action becomes current.
void TFmAction::UpdateData()
{
    SetIniting(true);
    setUpdatesEnabled(false);
    m_sbtAddCmd->setEnabled(false);
    m_sbtDelCmd->setEnabled(false);
    m_sbtDragline->setEnabled(false);
    m_timeline->clear();
    m_lboxAction->clear();
    if (TThemeLoader *loader = m_host ? m_host->ThemeLoader() : nullptr) {
        m_sbtAddCmd->setEnabled(true);
        m_sbtDragline->setEnabled(true);
        for (const auto &a : loader->actions()) {
            auto *item = new QListWidgetItem(Lang(a->name), m_lboxAction);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(a->enabled ? Qt::Checked : Qt::Unchecked);
            // The address serves as a key: actionOf compares it with the live actions and does not
            // dereference it.
            item->setData(ActionRole, QVariant::fromValue<quintptr>(quintptr(a.get())));
            item->setData(TagTextRole, a->name);
        }
    }
    SetIniting(false);
    setUpdatesEnabled(true);
    if (m_lboxAction->count() > 0) {
        // The initialising flag is already off here, so this signal may fill the timeline. The
        // direct call after it covers the case where row 0 was current already and no signal came;
        // running twice just builds the same rows again.
        m_lboxAction->setCurrentRow(0);
        lboxActionChange();
    }
}

// Finds the item's action by comparing the stored address with those of the loader's present
// actions. An item whose address matches none of them gives null instead of a dangling pointer, so
// callers have to check the result.
TYAction *TFmAction::actionOf(const QListWidgetItem *item) const
{
    if (!item || !m_host || !m_host->ThemeLoader())
        return nullptr;
    const auto p = quintptr(item->data(ActionRole).value<quintptr>());
    for (const auto &a : m_host->ThemeLoader()->actions())
        if (quintptr(a.get()) == p)
            return a.get();
    return nullptr;
}

// Expects a real action: null would match the first item that has no live action behind it.
QListWidgetItem *TFmAction::itemOf(const TYAction *ac) const
{
    for (int i = 0; i < m_lboxAction->count(); ++i)
        if (actionOf(m_lboxAction->item(i)) == ac)
            return m_lboxAction->item(i);
    return nullptr;
}

TYAction *TFmAction::SelectedAction() const
{
    return actionOf(m_lboxAction->currentItem());
}

// Returns the texts as displayed, which for items built by UpdateData are translations. New names
// are therefore made unique against what the user sees in the list.
QStringList TFmAction::ActionNames() const
{
    QStringList out;
    for (int i = 0; i < m_lboxAction->count(); ++i)
        out << m_lboxAction->item(i)->text();
    return out;
}

TYAction *TFmAction::CreateAction(const QString &aActionName, bool aNeedSelect)
{
    TThemeLoader *loader = m_host ? m_host->ThemeLoader() : nullptr;
    if (!loader)
        return nullptr;
    TYAction *ac = AddThemeAction(loader, aActionName);
    ac->enabled = true;
    {
        // Setting the check state and data of an item already in the list raises itemChanged,
        // which without the guard would ask whether to delete the new action.
        Guard g(m_actionTag);
        auto *item = new QListWidgetItem(aActionName, m_lboxAction);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(ActionRole, QVariant::fromValue<quintptr>(quintptr(ac)));
        item->setData(TagTextRole, aActionName);
    }
    // New items go to the end, so the last row is the new action. Selecting it runs
    // lboxActionChange, since the guard above has ended and that handler does not look at
    // m_actionTag anyway.
    if (aNeedSelect)
        m_lboxAction->setCurrentRow(m_lboxAction->count() - 1);
    return ac;
}

// Matches the untranslated name without regard to case, so "Action1" finds "action1". On a match
// it also opens the action area; on a miss the selection stays as it was.
bool TFmAction::SelectAction(const QString &aActionName)
{
    for (int i = 0; i < m_lboxAction->count(); ++i)
        if (m_lboxAction->item(i)->data(TagTextRole).toString().compare(aActionName, Qt::CaseInsensitive) == 0) {
            if (m_host)
                m_host->ExpandActionArea();
            m_lboxAction->setCurrentRow(i);
            return true;
        }
    return false;
}

// Searches the loader and not the list, so the result does not depend on what the list shows at
// the moment.
TYAction *TFmAction::GetActionByName(const QString &aActionName) const
{
    TThemeLoader *loader = m_host ? m_host->ThemeLoader() : nullptr;
    if (!loader || aActionName.trimmed().isEmpty())
        return nullptr;
    for (const auto &a : loader->actions())
        if (SameTextTrim(a->name, aActionName))
            return a.get();
    return nullptr;
}

QString TFmAction::GetUnqNameByLbox(const QString &aName, int aStart, bool aStartWithNumb) const
{
    return UniqueName(ActionNames(), aName, aStart, aStartWithNumb);
}

// Rebuilds the timeline for the selected action, or leaves it empty when there is none or it has
// no commands. The scroll goes back to the top, and the scroll range is worked out last because it
// depends on the rows just added.
void TFmAction::lboxActionChange()
{
    if (IsIniting())
        return;
    Guard g(m_cmdTag);
    m_timeline->clear();
    m_scbarRight->setValue(0);
    TYAction *ac = SelectedAction();
    if (ac && !ac->commands.empty())
        ShowActionCmds(ac);
    UpdateAllCmdRcState();
    UpdateScrollBar();
}

void TFmAction::ShowActionCmds(TYAction *ac)
{
    m_timeline->clear();
    for (const auto &cm : ac->commands)
        CreateCMDItem(cm.get());
    UpdateAllCmdRcState();
    UpdateScrollBar();
    m_sbtDelCmd->setEnabled(false);
}

void TFmAction::CreateCMDItem(TYCommand *cm)
{
    TThemeLoader *loader = m_host ? m_host->ThemeLoader() : nullptr;
    QObject *current = m_host ? m_host->CurrentObject() : nullptr;
    // Whether the command animates is decided once, when its row is made, from the loader and the
    // host's current object. UpdateCmd and UpdateCmParams reuse the flag kept in the row.
    const bool animates = CommandAnimates(*cm, loader, current);
    m_timeline->addRow(cm, animates, CommandRowText(*cm));
}

// Carries an edited command over to its bar, the opposite direction of UpdateCmParams. A command
// of an action that is not on the timeline has no row and is ignored.
void TFmAction::UpdateCmd(TYCommand *Cm)
{
    const int row = m_timeline->rowOf(Cm);
    if (row < 0)
        return;
    m_timeline->updateRow(row, BarOf(*Cm, m_timeline->row(row).animates), CommandRowText(*Cm, true));
}

// Carries a dragged bar back into its command, with the row's stored flag telling WriteBar whether
// the command animates.
void TFmAction::UpdateCmParams(int row)
{
    if (row < 0 || row >= m_timeline->count())
        return;
    const TCmdTimeline::Row &r = m_timeline->row(row);
    if (!r.cm)
        return;
    WriteBar(*r.cm, r.bar, r.animates);
}

void TFmAction::UpdateAllCmdRcState()
{
    m_sbtDelCmd->setEnabled(m_timeline->currentRow() >= 0);
    m_timeline->update();
}

void TFmAction::UpdateScrollBar()
{
    const int page = m_timeline->rowsViewportHeight();
    m_scbarRight->setMinimum(0);
    m_scbarRight->setPageStep(std::max(1, page));
    // Leaves 5 of spare room below the last row: with rows 200 high and a page of 120 the maximum
    // is 85, and when all fits it is 0. Lowering the maximum also pulls the current value down,
    // which scrolls the timeline back after rows are removed.
    m_scbarRight->setMaximum(std::max(0, m_timeline->contentHeight() + 5 - page));
}

// ---- rows ------------------------------------------------------------------------

TYCommand *TFmAction::CurrentCommand() const
{
    const int row = m_timeline->currentRow();
    return row >= 0 ? m_timeline->row(row).cm : nullptr;
}

void TFmAction::showCommand(int row)
{
    if (!m_host || row < 0 || row >= m_timeline->count())
        return;
    TYCommand *cm = m_timeline->row(row).cm;
    m_host->ShowCommand(cm ? cm->parent : nullptr, cm);
}

void TFmAction::showCurrentControl()
{
    if (m_host)
        m_host->ShowCommand(nullptr, nullptr);
}

void TFmAction::selectRow(int row)
{
    m_timeline->setCurrentRow(row);
    UpdateAllCmdRcState();
}

void TFmAction::onBarPressed(int row, Qt::MouseButton button, QPoint globalPos)
{
    // The row is selected before the menu opens, because the menu's commands act on the timeline's
    // current row.
    selectRow(row);
    showCommand(row);
    if (button == Qt::RightButton)
        m_pmCmd->popup(globalPos);
}

void TFmAction::onEmptyPressed(int row, Qt::MouseButton button, QPoint globalPos)
{
    // A press beside a bar still selects that row, so the menu works there too, but the command is
    // not sent to the property panel. A press under no row drops the selection and the shown
    // command.
    if (row >= 0) {
        selectRow(row);
        if (button == Qt::RightButton)
            m_pmCmd->popup(globalPos);
        return;
    }
    selectRow(-1);
    showCurrentControl();
}

// Adds a command to an action and switches the action on. The timeline is touched only if that
// action is the selected one; otherwise the command appears when the action is next selected.
TYCommand *TFmAction::AddTargetCMD(TYAction *aAc, const QString &aTarget, const QString &aCmd)
{
    if (!aAc)
        return nullptr;
    TYCommand *cm = aAc->AddCmd(aCmd, aTarget);
    SetCommandTarget(*cm, aTarget);
    aAc->enabled = true;
    if (QListWidgetItem *item = itemOf(aAc); item && item->checkState() != Qt::Checked) {
        // Ticking the item raises itemChanged, which would bring up the delete question without
        // the guard.
        Guard g(m_actionTag);
        item->setCheckState(Qt::Checked);
    }
    if (SelectedAction() == aAc) {
        CreateCMDItem(cm);
        const int row = m_timeline->count() - 1;
        selectRow(row);
        // The range has to grow before the scroll below, since setValue cannot pass the old
        // maximum.
        UpdateScrollBar();
        // Lower edge of the new row within the row list. If it lies below the visible part, the
        // list scrolls just far enough: an edge at 161 in a view 120 high needs a scroll value of
        // 41.
        const int bottom = 1 + (row + 1) * int(RowHeight);
        if (bottom > m_scbarRight->value() + m_timeline->rowsViewportHeight())
            m_scbarRight->setValue(bottom - m_timeline->rowsViewportHeight());
        showCommand(row);
    }
    return cm;
}

void TFmAction::openTargetPicker(TYAction *ac)
{
    // At most one picker exists at a time. The old one is deleted outright, so it cannot go on
    // working for an earlier action.
    delete m_targetPicker.data();
    m_targetPicker = new TFrmSelectTarget(ac, m_host ? m_host->RootForm() : window());
    m_targetPicker->show();
}

void TFmAction::imgAddActionClick()
{
    if (!m_host || !m_host->ThemeLoader())
        return;
    const QString name = GetUnqNameByLbox(QStringLiteral("action"), 1, true);
    // The action is made and selected before the picker opens, so a command that AddTargetCMD adds
    // to it shows on the timeline at once.
    if (TYAction *ac = CreateAction(name, true))
        openTargetPicker(ac);
}

void TFmAction::sbtAddCmdClick()
{
    // Makes sure there is an action to receive the command: an empty list gets a new action, whose
    // own path opens the picker, and a list without a current item falls back to its first.
    if (m_lboxAction->count() == 0) {
        imgAddActionClick();
        return;
    }
    if (!m_lboxAction->currentItem())
        m_lboxAction->setCurrentRow(0);
    if (TYAction *ac = SelectedAction())
        openTargetPicker(ac);
}

void TFmAction::sbtDelCmdClick()
{
    const int row = m_timeline->currentRow();
    if (row < 0)
        return;
    TYCommand *cm = m_timeline->row(row).cm;
    TYAction *ac = cm ? cm->parent : nullptr;
    // The property panel lets go of the command before it goes.
    if (m_host && m_host->CurrentCommand() == cm)
        showCurrentControl();
    // The row goes before the command does, so the timeline is not left pointing at a destroyed
    // one. The pointer cm is used after this only for comparing addresses.
    m_timeline->removeRow(row);
    if (ac)
        for (auto it = ac->commands.begin(); it != ac->commands.end(); ++it)
            if (it->get() == cm) {
                ac->commands.erase(it);
                // Erasing invalidates the iterator, so the loop must end here.
                break;
            }
    // The selection stays at the same position, which now holds the following command, or moves up
    // when the last row went. With four rows, deleting row 1 selects row 1 and deleting row 3
    // selects row 2; deleting a lone row gives -1.
    int next = -1;
    if (m_timeline->count() > 0)
        next = row < m_timeline->count() ? row : row - 1;
    selectRow(next);
    UpdateScrollBar();
}

// Moves the current command by one place in both the action and the timeline. Both positions are
// checked before anything changes, so at either end of the list nothing happens and the two orders
// stay in step.
void TFmAction::moveCommand(int by)
{
    const int row = m_timeline->currentRow();
    if (row < 0)
        return;
    TYCommand *cm = m_timeline->row(row).cm;
    TYAction *ac = cm ? cm->parent : nullptr;
    if (!ac)
        return;
    const int to = row + by;
    if (to < 0 || to >= m_timeline->count())
        return;
    // The command's place in the action is looked up by pointer and not taken from the row number.
    int i = -1;
    for (size_t k = 0; k < ac->commands.size(); ++k)
        if (ac->commands[k].get() == cm)
            i = int(k);
    if (i < 0 || i + by < 0 || i + by >= int(ac->commands.size()))
        return;
    // Swapping matches the timeline's move because by is 1 or -1; a longer step would need the
    // commands in between to shift as well.
    std::swap(ac->commands[size_t(i)], ac->commands[size_t(i + by)]);
    m_timeline->moveRow(row, to);
    UpdateAllCmdRcState();
}

void TFmAction::miMovePrevClick()
{
    moveCommand(-1);
}

void TFmAction::miMoveNextClick()
{
    moveCommand(1);
}

void TFmAction::miRenameAcClick()
{
    if (IsIniting() || m_actionTag)
        return;
    QListWidgetItem *item = m_lboxAction->currentItem();
    TYAction *ac = actionOf(item);
    if (!ac)
        return;
    // Kept because the references are renamed at the end, when ac->name already holds the new
    // name.
    const QString old = ac->name;
    QString answer = old;
    if (!ChooseText(this, Lang(QStringLiteral("Vantora")), Lang(QStringLiteral("Input Action Name")), answer))
        return;
    if (answer == old || answer.trimmed().isEmpty())
        return;
    // The action's own item does not count against its new name.
    QStringList others = ActionNames();
    others.removeAt(m_lboxAction->row(item));
    // Works on the trimmed answer, so "action1 " entered for "action1" comes to the same name and,
    // with its own item left out, does not clash with itself.
    const QString name = UniqueName(others, answer.trimmed(), 1, false);
    ac->name = name;
    {
        // Both calls below raise itemChanged, and without the guard a rename would go on to ask
        // about deleting the action.
        Guard g(m_actionTag);
        item->setText(name);
        item->setData(TagTextRole, name);
    }
    // Events hold the name of their action as text, so without this step they would still name the
    // old one.
    RenameActionReferences(m_host ? m_host->ThemeLoader() : nullptr, old, name);
}

// Asks and then deletes the current action, whether the request came from the menu or from a check
// box. Its order matters: views first, then the list item, then the action itself.
void TFmAction::lboxActionChangeCheck()
{
    if (IsIniting() || m_actionTag)
        return;
    QListWidgetItem *item = m_lboxAction->currentItem();
    TYAction *ac = actionOf(item);
    if (!ac)
        return;
    AskRequest req;
    req.caption = Lang(QStringLiteral("Vantora"));
    req.text = Lang(QStringLiteral("Delete action \"%s\"?")).replace(QLatin1String("%s"), item->text());
    req.icon = AskRequest::Icon::Question;
    req.buttons = {{AskRequest::Yes, Lang(QStringLiteral("Yes"))}, {AskRequest::No, Lang(QStringLiteral("No"))}};
    req.defaultButton = AskRequest::No;
    if (CurrentAsker().ask(req) != AskRequest::Yes) {
        // Puts back the tick that a click may have removed. The guard keeps this from asking the
        // same question again.
        Guard g(m_actionTag);
        item->setCheckState(Qt::Checked);
        return;
    }
    TThemeLoader *loader = m_host ? m_host->ThemeLoader() : nullptr;
    if (!loader)
        return;
    // Chosen before the item goes: the action above the deleted one is selected next, or the first
    // one when row 0 is deleted. With four actions, deleting row 2 leads to row 1.
    const int index = std::max(0, m_lboxAction->currentRow() - 1);
    // Everything that shows the action lets go of it first: the property
    // panel, the rows and bars, the list item; then it goes.
    if (vt::scene::TYCommand *shown = m_host->CurrentCommand(); shown && shown->parent == ac)
        showCurrentControl();
    // An open picker for this action would be left holding a pointer to a destroyed object.
    // Deleting it also sets m_targetPicker to null, and a picker for another action stays open.
    if (m_targetPicker && m_targetPicker->action() == ac)
        delete m_targetPicker.data();
    m_timeline->clear();
    {
        Guard g(m_actionTag);
        // Taking out the current item makes the list pick another, and lboxActionChange would
        // answer that signal in the middle of the deletion. It checks the initialising flag and
        // not m_actionTag, so both are needed here.
        SetIniting(true);
        // takeItem hands the item over to the caller, who must delete it. The pointer item is
        // invalid from here on.
        delete m_lboxAction->takeItem(m_lboxAction->row(item));
        SetIniting(false);
    }
    std::unique_ptr<TYAction> gone = TakeThemeAction(loader, ac);
    gone.reset();
    if (m_lboxAction->count() > 0)
        m_lboxAction->setCurrentRow(std::min(index, m_lboxAction->count() - 1));
    // Called directly because the list may already stand on the chosen row and then sends no
    // signal. With the list now empty it also resets the scroll bar and disables the delete
    // button.
    lboxActionChange();
}

} // namespace designer::actions
