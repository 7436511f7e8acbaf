/*
 * Gives an action one more target and command. FormShow builds the tree, whose nodes carry their
 * target name in a data role. A change of node runs tvTargetClick, which refills the command list
 * through UpdateCmdBox or UpdateCmdBoxScript, and a click on a command ends in lboxcmdItemClick,
 * which passes both choices to the action panel and closes the window. The tags "sender" and
 * "script" are handled apart; other tags are looked up in the theme loader.
 */
#include "designer/pickers/SelectTarget.h"

#include "datasources/DataSource.h"
#include "designer/actions/ActionHost.h"
#include "designer/actions/ActionModel.h"
#include "designer/actions/CmdFrames.h"
#include "designer/actions/FmAction.h"
#include "designer/pickers/PickerItems.h"
#include "designer/actions/ScriptFunctions.h"
#include "foundation/ValueText.h"
#include "platform/ui/Control.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "themes/ThemeLoader.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace designer::actions {

using vt::scene::IYCMDIntf;

namespace {

constexpr int NodeTagRole = Qt::UserRole + 1;
constexpr int NodeObjectRole = Qt::UserRole + 2;

QTreeWidgetItem *addNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text, const QString &tag,
                         QObject *object)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, NodeTagRole, tag);
    node->setData(0, NodeObjectRole, QVariant::fromValue(object));
    return node;
}

// The empty tag marks a heading, which is no target.
QTreeWidgetItem *addGroup(QTreeWidget *tree, const QString &text)
{
    QTreeWidgetItem *g = addNode(tree, nullptr, text, QString(), nullptr);
    QFont f = g->font(0);
    f.setBold(true);
    g->setFont(0, f);
    g->setForeground(0, QColor::fromRgba(0xFF808080));
    g->setExpanded(true);
    return g;
}

QString tagOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, NodeTagRole).toString() : QString();
}

// The scene name comes first and the Qt object name serves objects without a scene part; null
// gives an empty text.
QString currentName(QObject *obj)
{
    if (auto *yo = vt::scene::GetYObjectBase(obj))
        return yo->name();
    return obj ? obj->objectName() : QString();
}

} // namespace

TFrmSelectTarget::TFrmSelectTarget(vt::scene::TYAction *ac, QWidget *parent) : TFrmPopupHudBase(parent), m_ac(ac)
{
    setObjectName(QStringLiteral("FrmSelectTarget"));
    resize(800, 600);
    auto *col = new QVBoxLayout(layRoot());
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_lbTarget = new QLabel(this);
    m_tvTarget = new QTreeWidget(this);
    m_tvTarget->setObjectName(QStringLiteral("tvTarget"));
    m_tvTarget->setHeaderHidden(true);
    left->addWidget(m_lbTarget);
    left->addWidget(m_tvTarget, 1);
    auto *right = new QVBoxLayout;
    m_lbcmd = new QLabel(this);
    m_lboxCmd = new QListWidget(this);
    m_lboxCmd->setObjectName(QStringLiteral("lboxCmd"));
    m_lboxCmd->setMouseTracking(true);
    m_lboxCmd->viewport()->installEventFilter(this);
    right->addWidget(m_lbcmd);
    right->addWidget(m_lboxCmd, 1);
    row->addLayout(left, 1);
    row->addLayout(right, 2);
    col->addLayout(row, 1);
    m_lbHint = new QLabel(this);
    m_lbHint->setObjectName(QStringLiteral("lbHint"));
    col->addWidget(m_lbHint);
    m_lboxCmd->clear();
    // This signal also comes from keyboard moves and from changes made by code, so the filling in
    // FormShow has to be shut out.
    connect(m_tvTarget, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_showing)
            tvTargetClick();
    });
    connect(m_lboxCmd, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { lboxcmdItemClick(item); });
    ChooseOnEnter(m_lboxCmd, [this] { lboxcmdItemClick(m_lboxCmd->currentItem()); });
    setCaption(QStringLiteral("Select target"));
    RefreshLang();
    FormShow();
}

void TFrmSelectTarget::RefreshLang()
{
    TFrmPopupHudBase::RefreshLang();
    m_lbTarget->setText(getlang(QStringLiteral("Select target")));
    m_lbcmd->setText(getlang(QStringLiteral("Select command")));
}

void TFrmSelectTarget::showEvent(QShowEvent *event)
{
    TFrmPopupHudBase::showEvent(event);
    if (!m_filled)
        FormShow();
}

QTreeWidgetItem *TFrmSelectTarget::nodeOf(const QString &tagText) const
{
    for (QTreeWidgetItemIterator it(m_tvTarget); *it; ++it)
        if (tagOf(*it) == tagText)
            return *it;
    return nullptr;
}

void TFrmSelectTarget::FormShow()
{
    // Clearing the tree and setting its current item can both emit currentItemChanged. While the
    // flag is up tvTargetClick stays out, and the commands are filled once, at the end.
    m_showing = true;
    m_filled = true;
    m_tvTarget->clear();
    IActionHost *host = ActionHost();
    TThemeLoader *loader = host ? host->ThemeLoader() : nullptr;
    QObject *current = host ? host->CurrentObject() : nullptr;
    QString name = current ? currentName(current) : QString();
    IYCMDIntf *chosen = nullptr;
    QTreeWidgetItem *selected = nullptr;
    // The current object goes first, tagged "sender" instead of its own name; tvTargetClick
    // resolves that tag through the host.
    if (current) {
        selected = addNode(m_tvTarget, nullptr,
                           getlang(QStringLiteral("Current Component")) + QStringLiteral(" (") + name + QLatin1Char(')'),
                           QStringLiteral("sender"), current);
        if (auto *yo = vt::scene::GetYObjectBase(current))
            chosen = yo->GetCMDIntf();
    }
    const QStringList keys = CmdTargetNames(loader);
    QTreeWidgetItem *controls = addGroup(m_tvTarget, getlang(QStringLiteral("Controls")));
    for (const QString &key : keys) {
        IYCMDIntf *ci = loader->GetCmdIntfObj(key);
        QObject *o = ci ? ci->GetObject() : nullptr;
        if (!qobject_cast<vt::ui::Control *>(o))
            continue;
        QTreeWidgetItem *n = addNode(m_tvTarget, controls, key, key, o);
        // With no current object the first control found becomes the choice. This happens before
        // the sort, so the order of the keys decides: with Panel2, Button1 it is Panel2, although
        // Button1 is listed above it.
        if (!current && !chosen) {
            chosen = ci;
            selected = n;
            name = key;
        }
    }
    controls->sortChildren(0, Qt::AscendingOrder);
    if (controls->childCount() == 0)
        delete controls;
    QTreeWidgetItem *sources = addGroup(m_tvTarget, getlang(QStringLiteral("Data Sources")));
    for (const QString &key : keys) {
        IYCMDIntf *ci = loader->GetCmdIntfObj(key);
        QObject *o = ci ? ci->GetObject() : nullptr;
        if (!qobject_cast<TvtDataSource *>(o))
            continue;
        QTreeWidgetItem *n = addNode(m_tvTarget, sources, key, key, o);
        // A data source that bears the name of the target chosen so far takes over the selection,
        // so a current data source is shown under its own key and not as "sender".
        if (SameTextTrim(key, name)) {
            selected = n;
            chosen = ci;
        }
    }
    if (sources->childCount() == 0)
        delete sources;
    QTreeWidgetItem *others = addGroup(m_tvTarget, getlang(QStringLiteral("Others")));
    addNode(m_tvTarget, others, getlang(QStringLiteral("Globel Command")), QStringLiteral("globel"), loader);
    addNode(m_tvTarget, others, getlang(QStringLiteral("Script function")), QStringLiteral("script"), nullptr);
    m_tvTarget->expandAll();
    if (selected)
        m_tvTarget->setCurrentItem(selected);
    if (chosen)
        UpdateCmdBox(chosen);
    m_tvTarget->setFocus();
    m_showing = false;
}

// The command list is cleared before the tag is looked at, so a heading or a tag without a command
// interface leaves it empty.
void TFrmSelectTarget::tvTargetClick()
{
    QTreeWidgetItem *node = m_tvTarget->currentItem();
    if (!node)
        return;
    m_lboxCmd->clear();
    const QString tag = tagOf(node);
    if (tag.isEmpty())
        return;
    if (SameTextTrim(tag, QStringLiteral("script"))) {
        UpdateCmdBoxScript();
        return;
    }
    IActionHost *host = ActionHost();
    IYCMDIntf *ic = nullptr;
    QObject *current = host ? host->CurrentObject() : nullptr;
    // The object is asked of the host at this moment and not taken from the node, so a change of
    // the current object since the tree was filled is followed.
    if (tag == QLatin1String("sender") && current) {
        if (auto *yo = vt::scene::GetYObjectBase(current))
            ic = yo->GetCMDIntf();
    } else if (TThemeLoader *loader = host ? host->ThemeLoader() : nullptr) {
        ic = loader->GetCmdIntfObj(tag);
    }
    if (ic)
        UpdateCmdBox(ic);
}

void TFrmSelectTarget::UpdateCmdBox(IYCMDIntf *ic)
{
    m_lboxCmd->clear();
    m_lboxCmd->setViewMode(QListView::IconMode);
    m_lboxCmd->setGridSize(QSize(70, 70));
    m_lboxCmd->setResizeMode(QListView::Adjust);
    m_lboxCmd->setMovement(QListView::Static);
    if (!ic)
        return;
    // The keys come as one text with a key per line. The item shows the translation, while its tag
    // keeps the raw key that is later handed to the action.
    for (const QString &key : ic->GetCmdList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        AddCmdItem(m_lboxCmd, getlang(key), key, ic->GetObject());
}

void TFrmSelectTarget::UpdateCmdBoxScript()
{
    m_lboxCmd->clear();
    m_lboxCmd->setViewMode(QListView::ListMode);
    // An empty size switches the grid off; the 70 by 70 cells set by UpdateCmdBox would otherwise
    // space out the rows.
    m_lboxCmd->setGridSize(QSize());
    IActionHost *host = ActionHost();
    QObject *current = host ? host->CurrentObject() : nullptr;
    const QString actionName = m_ac ? m_ac->name : QString();
    auto *add = new QListWidgetItem(getlang(QStringLiteral("Add new function")), m_lboxCmd);
    // The tag holds a proposed name made from the current object and the action, so a click here
    // takes the same path as one on an existing function.
    add->setData(TagTextRole, NewFunctionName(current ? currentName(current) : QString(), actionName));
    add->setSizeHint(QSize(0, 24));
    if (!host)
        return;
    for (const RStrIntItem &f : host->UpdateScriptFuncList()) {
        auto *item = new QListWidgetItem(f.key, m_lboxCmd);
        item->setData(TagTextRole, f.key);
        item->setSizeHint(QSize(0, 24));
    }
}

bool TFrmSelectTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lboxCmd->viewport() && event->type() == QEvent::MouseMove) {
        const auto *me = static_cast<QMouseEvent *>(event);
        // The event was sent to the viewport, so its position is already in the coordinates that
        // itemAt expects.
        QListWidgetItem *item = m_lboxCmd->itemAt(me->position().toPoint());
        if (item)
            m_lbHint->setText(UpperFirstChar(FormatS(getlang(QStringLiteral("Execute the command of \"%s\" for %s")),
                                                     {tagOf(m_tvTarget->currentItem()), item->text()}),
                                             false));
        else
            m_lbHint->clear();
    }
    return TFrmPopupHudBase::eventFilter(watched, event);
}

// Needs a command, a node and a living action. If the action was deleted meanwhile, its guarded
// pointer is null, nothing is added and the window stays open.
void TFrmSelectTarget::lboxcmdItemClick(QListWidgetItem *item)
{
    QTreeWidgetItem *node = m_tvTarget->currentItem();
    if (!item || !node || !m_ac)
        return;
    hide();
    TFmAction *panel = ActionPanel();
    const QString target = tagOf(node);
    const bool script = SameTextTrim(target, QStringLiteral("script"));
    if (panel) {
        // For a script function the values change places: its name goes where the target stands
        // and "script" where the command stands. Function Foo gives (Foo, script), while command
        // Show of Button1 gives (Button1, Show).
        if (script)
            panel->AddTargetCMD(m_ac, TagText(item), QStringLiteral("script"));
        else
            panel->AddTargetCMD(m_ac, target, TagText(item));
        if (script) {
            if (TFmCmdScript *frame = ScriptFrame())
                frame->cedtFunDblClick();
            else
                GoToOrCreateScriptFunction(TagText(item));
            // This runs 200 ms later, when the window may be gone; hence qApp as the context and a
            // lambda that captures nothing and asks for the host anew.
            QTimer::singleShot(200, qApp, [] {
                if (IActionHost *host = ActionHost())
                    host->GotoScriptLine(-1, -1);
            });
        }
    }
    if (IActionHost *host = ActionHost())
        host->ExpandActionArea();
    // Closing frees it, also when it was hidden before.
    close();
    // Deletion is deferred because this can run inside a signal of the window's own list, which
    // must outlive the call.
    deleteLater();
}

} // namespace designer::actions
