/*
 * Runs the designer's main window: it builds the widgets, loads one theme at a time into the
 * canvas and the tree, and keeps the views in step with what is selected. A click in the tree or
 * on the canvas sets the current object in m_doc, and the document's signals bring followCurrent
 * and followObject to update tree, selection frame, data-source strip and property panel. The form
 * is constructed, then FormShow picks a theme and calls LoadTheme, which queues the panels behind
 * itself. m_loading and m_isInitFinished hold back tree signals and text commands during a load.
 * On closing, FormClose comes first, then the panels go, and the loader with its theme goes last.
 */
#include "designer/FrmQuillmark.h"

#include "designer/ColumnSplitters.h"
#include "designer/DesignerCommands.h"
#include "designer/FocusFrame.h"
#include "designer/DesignDocument.h"
#include "designer/PanelHost.h"
#include "designer/tree/TreeBuilder.h"
#include "designer/dialogs/ThemeSender.h"
#include "designer/frames/Propertys.h"
#include "designer/canvas/ComponentBox.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/RatioBar.h"
#include "designer/canvas/Selection.h"
#include "designer/dialogs/FrmDesigOption.h"
#include "datasources/DataSource.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/ValueText.h"
#include "platform/ipc/TextCommandInbox.h"
#include "platform/ipc/TextCommandServer.h"
#include "platform/os/Launcher.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/controls/VtViewPager.h"
#include "scene/kinds/WallpaperAttr.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"
#include "platform/os/Chooser.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace designer {

namespace {

// Set by the constructor, so the newest form wins. The QPointer turns null by itself if the form
// is destroyed, so FrmQuillmark() can return null and callers must test for it.
QPointer<TFrmQuillmark> g_form;

// The most lines the log holds. PrintLog drops lines from the top while the count is at or above
// this: with 1001 lines one goes, leaving 1000, and the new line makes 1001 again.
constexpr int MaxLogLines = 1001;
// How often a command that waits for a load or a dialog looks again.

// Runs a routine whenever the watched widget is resized.
class ResizeWatcher : public QObject
{
public:
    // The watcher is a child of the widget it watches and dies with it, so the caller need not
    // keep the pointer.
    ResizeWatcher(QWidget *watched, std::function<void()> onResize)
        : QObject(watched), m_onResize(std::move(onResize))
    {
        watched->installEventFilter(this);
    }

protected:
    // The routine runs before the widget handles the resize itself. Returning false lets the event
    // go on; returning true would swallow it, and the widget would never lay out its children.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && m_onResize)
            m_onResize();
        return false;
    }

private:
    std::function<void()> m_onResize;
};

// Makes the label without text; RefreshLang fills it in, as it does for the other captions.
QLabel *titleLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setStyleSheet(QStringLiteral("font-weight: bold; padding: 2px 4px;"));
    return l;
}

} // namespace

TFrmQuillmark *FrmQuillmark()
{
    return g_form.data();
}

// Returned by reference so that other code can assign the routine that makes the action panel. A
// static inside the function exists from the first call on, whatever order the program's other
// statics are set up in. It may stay empty, and InitActionFrame tests for that.
std::function<void(TFrmQuillmark &)> &TFrmQuillmark::ActionPanelFactory()
{
    static std::function<void(TFrmQuillmark &)> factory;
    return factory;
}

// ---- creation -------------------------------------------------------------

TFrmQuillmark::TFrmQuillmark(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmQuillmark"));
    // Set before anything is built, so FrmQuillmark() already answers while the members below are
    // being made.
    g_form = this;
    AppClosing = false;
    m_doc = new TDesignDocument(this);
    m_tree = std::make_unique<TTreeBuilder>(*this);
    m_panelHost = std::make_unique<TPanelHost>(this);
    buildForm();
    // InitVars: the log starts folded under its header.
    setLogExpanded(false);
    // From here until restoreAfterLoad the tree's signals are ignored and isBusy() is true, so
    // text commands wait for the first theme.
    m_isInitFinished = false;
    // The loader draws into the canvas's root layout, so it can be made only after buildForm has
    // created m_canvas.
    FThemeLoader = std::make_unique<TThemeLoader>(this, ThemeName, m_canvas->layDesignRoot(), true, -1, -1);
    QPointer<TFrmQuillmark> self(this);
    // What the loader tells (script errors, problems with the theme's
    // files) is worth seeing: the log opens.
    FThemeLoader->messageSink = [self](const QString &text) {
        if (!self)
            return;
        self->PrintLog(text);
        self->ShowLogPanel(true);
    };
    FThemeLoader->SetDesignerHooks(m_tree.get());
    RefreshLang();
    if (QScreen *s = screen())
        setGeometry(s->availableGeometry());
}

// Takes things down in a fixed order: closing work, command server, panels, the loader's
// callbacks, tree nodes, and then the loader with its theme. Changing the order would leave
// something pointing at objects that are already gone.
TFrmQuillmark::~TFrmQuillmark()
{
    // Skipped when closeEvent has already done it, and after a cancelled start, where FormShow
    // sets m_closed itself.
    if (!m_closed)
        FormClose();
    m_server.reset();
    // The panels show the theme's objects and bind to them: they go before
    // the theme does.
    delete m_propertyPanel.data();
    delete m_actionPanel.data();
    // The hooks point at m_tree and the sink writes to the log. Both are taken off before the
    // loader goes, so its teardown cannot call back into a form that is half destroyed.
    FThemeLoader->SetDesignerHooks(nullptr);
    FThemeLoader->messageSink = nullptr;
    m_tvObj->clear();
    FThemeLoader.reset();
    scriptFuncList.clear();
    // Another form may have been made since and taken over g_form; its entry must stay.
    if (g_form == this)
        g_form.clear();
}

// Creates the widgets with mostly empty captions, which RefreshLang fills in afterwards. The
// signal connections come last, when the document, the tree and the canvas all exist.
void TFrmQuillmark::buildForm()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: the system menu button, and Preview, Back and Send in the middle.
    m_plTopBar = new QWidget(central);
    m_plTopBar->setObjectName(QStringLiteral("plTopBar"));
    auto *top = new QHBoxLayout(m_plTopBar);
    top->setContentsMargins(4, 2, 4, 2);
    m_sbtMenu = new QToolButton(m_plTopBar);
    m_sbtMenu->setObjectName(QStringLiteral("sbtMenu"));
    m_sbtMenu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    top->addWidget(m_sbtMenu);
    top->addStretch(1);
    top->addWidget(CreateThemeSender(*this, m_plTopBar));
    top->addStretch(1);
    column->addWidget(m_plTopBar);

    m_pmSys = new QMenu(this);
    m_pmSys->setObjectName(QStringLiteral("pmSys"));
    m_miNew = m_pmSys->addAction(QString());
    m_miNew->setObjectName(QStringLiteral("miNew"));
    m_miOpen = m_pmSys->addAction(QString());
    m_miOpen->setObjectName(QStringLiteral("miOpen"));
    m_miOpenFolder = m_pmSys->addAction(QString());
    m_miOpenFolder->setObjectName(QStringLiteral("miOpenFolder"));
    m_pmSys->addSeparator();
    m_miSave = m_pmSys->addAction(QString());
    m_miSave->setObjectName(QStringLiteral("miSave"));
    m_miSave->setShortcut(QKeySequence::Save);
    // Qt does not fire the shortcut of an action that sits only in a closed popup menu. Adding the
    // action to the window as well makes the save key work while the menu is shut.
    addAction(m_miSave);
    // "Save As..." is listed and does nothing.
    m_miSaveAs = m_pmSys->addAction(QStringLiteral("Save As..."));
    m_miSaveAs->setObjectName(QStringLiteral("miSaveAs"));
    m_pmSys->addSeparator();
    m_miExit = m_pmSys->addAction(QString());
    m_miExit->setObjectName(QStringLiteral("miExit"));
    connect(m_miNew, &QAction::triggered, this, &TFrmQuillmark::miNewClick);
    connect(m_miOpen, &QAction::triggered, this, &TFrmQuillmark::miOpenClick);
    connect(m_miOpenFolder, &QAction::triggered, this, &TFrmQuillmark::miOpenFolderClick);
    connect(m_miSave, &QAction::triggered, this, &TFrmQuillmark::miSaveClick);
    connect(m_miExit, &QAction::triggered, this, &TFrmQuillmark::miExitClick);
    connect(m_sbtMenu, &QToolButton::clicked, this, [this] {
        // At the bottom-left corner of the button.
        m_pmSys->popup(m_sbtMenu->mapToGlobal(QPoint(0, m_sbtMenu->height())));
    });

    // The designer area: left, centre and right columns.
    m_layDesign = new QWidget(central);
    m_layDesign->setObjectName(QStringLiteral("layDesign"));
    auto *designBox = new QVBoxLayout(m_layDesign);
    designBox->setContentsMargins(0, 0, 0, 0);
    m_splMain = new QSplitter(Qt::Horizontal, m_layDesign);
    designBox->addWidget(m_splMain);
    column->addWidget(m_layDesign, 1);

    // Left: the tree over the component box.
    m_layLeft = new QWidget(m_splMain);
    m_layLeft->setObjectName(QStringLiteral("layLeft"));
    auto *left = new QVBoxLayout(m_layLeft);
    left->setContentsMargins(0, 0, 0, 0);
    auto *leftSplit = new QSplitter(Qt::Vertical, m_layLeft);
    m_tvObj = new TDesignTree(this, leftSplit);
    m_tvObj->setObjectName(QStringLiteral("tvObj"));
    // Which of the tree and the canvas has the keyboard shows on its frame.
    ShowFocusFrame(m_tvObj);
    m_tvObj->setHeaderHidden(true);
    m_tvObj->setAlternatingRowColors(true);
    m_epdComp = new QWidget(leftSplit);
    m_epdComp->setObjectName(QStringLiteral("epdComp"));
    auto *comp = new QVBoxLayout(m_epdComp);
    comp->setContentsMargins(0, 0, 0, 0);
    m_lbCompTitle = titleLabel(m_epdComp);
    comp->addWidget(m_lbCompTitle);
    m_tcComponet = new QTabWidget(m_epdComp);
    m_tcComponet->setObjectName(QStringLiteral("tcComponet"));
    // Made without a parent; addTab below hands both lists over to the tab widget. The two centre
    // pages, m_tabDesign and m_tabScript, are handled the same way.
    m_lboxControl = new TComponentList(ComponentControlBox);
    m_lboxControl->setObjectName(QStringLiteral("lboxControl"));
    m_lboxDataSource = new TComponentList(ComponentDataSourceBox);
    m_lboxDataSource->setObjectName(QStringLiteral("lboxDataSource"));
    m_tcComponet->addTab(m_lboxControl, QString());
    m_tcComponet->addTab(m_lboxDataSource, QString());
    comp->addWidget(m_tcComponet);
    leftSplit->addWidget(m_tvObj);
    leftSplit->addWidget(m_epdComp);
    leftSplit->setStretchFactor(0, 3);
    leftSplit->setStretchFactor(1, 1);
    left->addWidget(leftSplit);

    // Centre: "Loading..." over the Designer and Script tabs.
    m_layCenter = new QWidget(m_splMain);
    m_layCenter->setObjectName(QStringLiteral("layCenter"));
    auto *center = new QVBoxLayout(m_layCenter);
    center->setContentsMargins(0, 0, 0, 0);
    m_lbLoading = new QLabel(m_layCenter);
    m_lbLoading->setObjectName(QStringLiteral("lbLoading"));
    m_lbLoading->setAlignment(Qt::AlignCenter);
    center->addWidget(m_lbLoading);
    m_tcCenter = new QTabWidget(m_layCenter);
    m_tcCenter->setObjectName(QStringLiteral("tcCenter"));
    m_tcCenter->setTabPosition(QTabWidget::South);
    center->addWidget(m_tcCenter, 1);

    m_tabDesign = new QWidget;
    m_tabDesign->setObjectName(QStringLiteral("tabDesign"));
    auto *design = new QVBoxLayout(m_tabDesign);
    design->setContentsMargins(0, 0, 0, 0);
    auto *designSplit = new QSplitter(Qt::Vertical, m_tabDesign);
    auto *canvasBox = new QWidget(designSplit);
    auto *canvasColumn = new QVBoxLayout(canvasBox);
    canvasColumn->setContentsMargins(0, 0, 0, 0);
    canvasColumn->setSpacing(0);
    m_canvas = new TDesignCanvas(canvasBox);
    canvasColumn->addWidget(m_canvas, 1);
    m_lboxDS = new QListWidget(canvasBox);
    m_lboxDS->setObjectName(QStringLiteral("lboxDS"));
    m_lboxDS->setFlow(QListView::LeftToRight);
    // One row of cells, 24 high within the fixed 28, filled from left to right with 150 of width
    // for each source.
    m_lboxDS->setFixedHeight(28);
    m_lboxDS->setGridSize(QSize(150, 24));
    canvasColumn->addWidget(m_lboxDS);
    m_epdAction = new QWidget(designSplit);
    m_epdAction->setObjectName(QStringLiteral("epdAction"));
    auto *action = new QVBoxLayout(m_epdAction);
    action->setContentsMargins(0, 0, 0, 0);
    m_lbActionTitle = titleLabel(m_epdAction);
    action->addWidget(m_lbActionTitle);
    m_lbActionLoading = new QLabel(m_epdAction);
    m_lbActionLoading->setObjectName(QStringLiteral("lbActionLoading"));
    m_lbActionLoading->setAlignment(Qt::AlignCenter);
    action->addWidget(m_lbActionLoading, 1);
    designSplit->addWidget(canvasBox);
    designSplit->addWidget(m_epdAction);
    designSplit->setStretchFactor(0, 4);
    designSplit->setStretchFactor(1, 1);
    design->addWidget(designSplit);

    m_tabScript = new QWidget;
    m_tabScript->setObjectName(QStringLiteral("tabScript"));
    auto *script = new QVBoxLayout(m_tabScript);
    script->setContentsMargins(0, 0, 0, 0);
    m_se = new TScriptEditor(m_tabScript);
    script->addWidget(m_se);
    m_tcCenter->addTab(m_tabDesign, QString());
    m_tcCenter->addTab(m_tabScript, QString());

    // Right: the property panel's place over the log, with the splitter
    // sptBottom between them.
    m_sptBottom = new QSplitter(Qt::Vertical, m_splMain);
    m_sptBottom->setObjectName(QStringLiteral("sptBottom"));
    // Neither part can be dragged down to nothing. A log header squeezed to zero height could no
    // longer be clicked to open the log.
    m_sptBottom->setChildrenCollapsible(false);
    m_pnlRight = new QWidget(m_sptBottom);
    m_pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *right = new QVBoxLayout(m_pnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    m_lbPropLoading = new QLabel(m_pnlRight);
    m_lbPropLoading->setObjectName(QStringLiteral("lbPropLoading"));
    m_lbPropLoading->setAlignment(Qt::AlignCenter);
    right->addWidget(m_lbPropLoading, 1);
    m_layCenterBottom = new QWidget(m_sptBottom);
    m_layCenterBottom->setObjectName(QStringLiteral("layCenterBottom"));
    auto *log = new QVBoxLayout(m_layCenterBottom);
    log->setContentsMargins(0, 0, 0, 0);
    log->setSpacing(0);
    // The header folds the log in and out; folded, only the header shows.
    m_logHeader = new QToolButton(m_layCenterBottom);
    m_logHeader->setObjectName(QStringLiteral("logHeader"));
    m_logHeader->setCheckable(true);
    m_logHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_logHeader->setAutoRaise(true);
    m_logHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_logHeader->setStyleSheet(QStringLiteral("font-weight: bold; text-align: left; padding: 2px 4px;"));
    log->addWidget(m_logHeader);
    m_lboxLog = new QListWidget(m_layCenterBottom);
    m_lboxLog->setObjectName(QStringLiteral("lboxLog"));
    m_lboxLog->setAccessibleName(QStringLiteral("Log"));
    m_lboxLog->setAlternatingRowColors(true);
    log->addWidget(m_lboxLog);
    m_sptBottom->addWidget(m_pnlRight);
    m_sptBottom->addWidget(m_layCenterBottom);
    // When the window changes height, the property panel takes up the difference and the log keeps
    // its own height.
    m_sptBottom->setStretchFactor(0, 1);
    m_sptBottom->setStretchFactor(1, 0);
    // A click reaches setLogExpanded through here. That method also sets the button's check mark
    // and blocks the button's signals while doing so, so the two do not call each other in a
    // circle.
    connect(m_logHeader, &QToolButton::toggled, this, [this](bool on) { setLogExpanded(on); });
    m_leftSplit = leftSplit;
    m_designSplit = designSplit;

    m_splMain->addWidget(m_layLeft);
    m_splMain->addWidget(m_layCenter);
    m_splMain->addWidget(m_sptBottom);
    m_splMain->setChildrenCollapsible(false);
    // Needs all four splitters, so it comes after they have been built and filled.
    m_splitters = new TColumnSplitters(m_splMain, m_sptBottom, m_leftSplit, m_designSplit, this);
    // Asked at the moment of placing, not now: the property panel is made only after the first
    // load, and until then the answer is 0.
    m_splitters->panelMinimumWidth = [this] {
        return m_propertyPanel ? m_propertyPanel->minimumSizeHint().width() : 0;
    };
    // Answers -1 while the log is open. Folded, it gives the height remembered from before
    // folding, because the row itself is then only as high as its header.
    m_splitters->foldedLogHeight = [this] { return m_logExpanded ? -1 : m_logRowHeight; };
    // The columns are placed once the window has its size.
    new ResizeWatcher(m_splMain, [this] {
        // The first placing happens either here or in restoreAfterLoad, whichever comes first
        // after loading. Once placed() is true, later resizes leave the columns alone.
        if (!m_splitters->placed() && m_isInitFinished)
            PlaceSplitters();
    });
    setCentralWidget(central);
    buildCanvasParts();

    connect(m_doc, &TDesignDocument::currentChanged, this, &TFrmQuillmark::followCurrent);
    connect(m_doc, &TDesignDocument::objectChanged, this, &TFrmQuillmark::followObject);
    connect(m_tvObj, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
        // While a theme loads, the current item moves as nodes come and go. Those moves are no
        // choice of the author's and are ignored; LoadTheme selects the theme's node itself at the
        // end.
        if (m_isInitFinished)
            selectNode(current);
    });
    connect(m_tvObj, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (!m_isInitFinished)
            return;
        // The check box of an object's node is its visibility.
        if (TDesignTreeItem *d = asDesignItem(item))
            if (auto *c = qobject_cast<vt::ui::Control *>(d->object.data()))
                if (c->isControlVisible() != (item->checkState(0) == Qt::Checked)) {
                    // itemChanged also comes for a changed caption, so the box is first compared
                    // with the control and only a real difference is written. InitProp then makes
                    // the control current and fills the panel again, so that it shows the new
                    // visibility.
                    c->setVisible(item->checkState(0) == Qt::Checked);
                    InitProp(c);
                }
    });
}

// Sets the captions that buildForm left empty and can be run again. Tabs are addressed by number,
// so 0 and 1 here must keep matching the order of the addTab calls. The window title is not set
// here but in restoreAfterLoad, because it carries the theme's name.
void TFrmQuillmark::RefreshLang()
{
    m_lbActionTitle->setText(Lang(QStringLiteral("Action and Command")));
    m_lbActionLoading->setText(Lang(QStringLiteral("Loading...")));
    m_lbPropLoading->setText(Lang(QStringLiteral("Loading...")));
    m_lbLoading->setText(Lang(QStringLiteral("Loading...")));
    m_sbtMenu->setText(Lang(QStringLiteral("Quillmark")));
    m_logHeader->setText(Lang(QStringLiteral("Log")));
    m_tvObj->setAccessibleName(Lang(QStringLiteral("Theme tree")));
    m_lboxDS->setAccessibleName(Lang(QStringLiteral("Data source strip")));
    m_tcCenter->setTabText(0, Lang(QStringLiteral("Designer")));
    m_tcCenter->setTabText(1, Lang(QStringLiteral("Script")));
    m_lbCompTitle->setText(Lang(QStringLiteral("Component library")));
    m_tcComponet->setTabText(0, Lang(QStringLiteral("Control")));
    m_tcComponet->setTabText(1, Lang(QStringLiteral("DataSource")));
    m_miNew->setText(Lang(QStringLiteral("New Theme")) + QStringLiteral("..."));
    m_miOpen->setText(Lang(QStringLiteral("Open Theme")) + QStringLiteral("..."));
    m_miSave->setText(Lang(QStringLiteral("Save")));
    m_miExit->setText(Lang(QStringLiteral("Exit")));
    m_miOpenFolder->setText(Lang(QStringLiteral("Open Theme Folder")) + QStringLiteral("..."));
}

vt::ui::Layout *TFrmQuillmark::layDesignRoot() const
{
    return m_canvas->layDesignRoot();
}

// ---- showing ----------------------------------------------------------------

bool TFrmQuillmark::FormShow(const QStringList &programArguments)
{
    // Shows the bare window with "Loading...", settles which theme to open, loads it and starts
    // the command server. It returns false only when no theme was chosen. A theme that fails to
    // load is reported by LoadTheme, and the result is still true.
    m_lbLoading->setVisible(true);
    m_layLeft->setVisible(false);
    // The right column (property panel and log) as a whole.
    m_sptBottom->setVisible(false);
    m_tcCenter->setVisible(false);
    showMaximized();
    // Lets the window paint "Loading..." now, since the load below keeps the event loop from
    // running.
    QApplication::processEvents();

    QString chosen;
    const QString candidate = EditThemeArgument(programArguments);
    // A usable name from the command line skips the dialog. One that ThemeNameProblem objects to
    // falls through to it: "Foo" with no such folder does so silently, while "a/b" or ".." shows
    // the problem first.
    if (!candidate.isEmpty()) {
        const QString problem = ThemeNameProblem(candidate);
        if (problem.isEmpty())
            chosen = candidate;
        else if (QFileInfo(ThemesPath() + candidate).isDir() || candidate.contains(QLatin1Char('/'))
                 || candidate.contains(QLatin1Char('\\')) || candidate == QLatin1String("..")
                 || candidate == QLatin1String("."))
            // Not a missing theme but a name that leads elsewhere.
            ShowMsgBox(problem, 1);
    }
    if (chosen.isEmpty()) {
        // With no dialog routine set the name stays empty, which counts as Cancel.
        chosen = newThemeDialog ? newThemeDialog(this) : QString();
        if (chosen.isEmpty()) {
            // Cancel: no editor, no theme, no socket; the program ends.
            m_closed = true;
            AppClosing = true;
            hide();
            return false;
        }
    }
    m_se->initScriptEditor();
    LoadTheme(chosen);
    // A server that cannot listen is only logged; the editor works without it. It starts after the
    // load, so the first theme is in place before a command can arrive.
    QString error;
    if (!StartCommandServer(&error))
        PrintLog(Lang(QStringLiteral("Commands from Vantora cannot be received:")) + QLatin1Char(' ') + error);
    return true;
}

// ---- loading ------------------------------------------------------------------

void TFrmQuillmark::loadIntoLoader(const QString &aThemeName, const QString &aLayoutFileName)
{
    FThemeLoader->loadTheme(aThemeName, nullptr, nullptr, true, aLayoutFileName);
}

// Replaces the open theme without asking, so callers that may hold changes go through
// AskSaveChanges first. An empty name does nothing. A failure while loading is logged and the log
// opened; it is not passed on to the caller.
void TFrmQuillmark::LoadTheme(const QString &aThemeName, const QString &aLayoutFileName)
{
    if (aThemeName.isEmpty())
        return;
    m_isInitFinished = false;
    m_loading = true;
    // Turned on again in restoreAfterLoad. The catch-all below makes sure that call is reached
    // whatever the load throws.
    setUpdatesEnabled(false);
    try {
        // Whatever still holds objects of the old theme lets go first: the document, the tree, the
        // action panel and the property panel. Only then may the loader replace them.
        m_doc->Clear();
        m_tree->Clear();
        if (m_actionClear)
            m_actionClear();
        // The panel lets go of the old theme's objects before they go.
        if (m_propertyPanel)
            m_propertyPanel->InitAllFM(nullptr);
        // Must precede the load, because the loader works with m_tree through the hooks set in the
        // constructor.
        m_tree->BeginTheme(aThemeName);
        loadIntoLoader(aThemeName, aLayoutFileName);
        const TvtThemeInfo &info = CurThemeInfo();
        m_canvas->SetDesignScreenSize(info.defWidth, info.curHeight);
        m_ratio->InitThemeRatioList();
        // The panels come after the form has drawn the tree, queued behind
        // this load.
        QPointer<TFrmQuillmark> self(this);
        // A zero timer runs once control is back in the event loop. On later loads
        // InitPropertysFrame returns at once, as its panel exists, and InitActionFrame only
        // refreshes.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->InitPropertysFrame();
            self->InitActionFrame();
        });
        // Marks the node in the tree only. The signal this sends is ignored because
        // m_isInitFinished is still false, so selectNode is called for the same node further down.
        if (TDesignTreeItem *root = m_tree->themeNode())
            m_tvObj->setCurrentItem(root);
    } catch (const std::exception &e) {
        PrintLog(Lang(QStringLiteral("The theme could not be loaded:")) + QLatin1Char(' ') + QString::fromUtf8(e.what()));
        ShowLogPanel(true);
    } catch (...) {
        PrintLog(Lang(QStringLiteral("The theme could not be loaded.")));
        ShowLogPanel(true);
    }
    // Also runs after a failure. Without it the window would stay unpainted and isBusy() true, and
    // waiting commands would never get their turn.
    restoreAfterLoad(aThemeName);
    if (TDesignTreeItem *layout = m_tree->windowNode())
        layout->setExpanded(true);
    if (TDesignTreeItem *root = m_tree->themeNode())
        selectNode(root);
    // Commands that came in during the load were held back by the inbox's readiness test, which
    // can pass now that the load is over.
    if (m_inbox)
        m_inbox->wake();
}

void TFrmQuillmark::restoreAfterLoad(const QString &aThemeName)
{
    // Ends the busy state and shows the columns that FormShow hid. They must be visible before
    // PlaceSplitters, because a splitter gives a hidden child no room.
    m_loading = false;
    m_isInitFinished = true;
    m_layLeft->setVisible(true);
    m_pnlRight->setVisible(true);
    m_sptBottom->setVisible(true);
    m_tcCenter->setVisible(true);
    m_lbLoading->setVisible(false);
    setUpdatesEnabled(true);
    if (!m_splitters->placed())
        PlaceSplitters();
    setWindowTitle(Lang(QStringLiteral("Quillmark")) + QStringLiteral(" - ") + aThemeName);
}

// Turns a tree node into the document's current object. Objects and data sources that still exist
// go in as such, the two group nodes as a text and a kind, and the rest as whatever object they
// carry. Null, or an item that is not a design node, changes nothing.
void TFrmQuillmark::selectNode(QTreeWidgetItem *item)
{
    TDesignTreeItem *node = asDesignItem(item);
    if (!node)
        return;
    if ((node->kind == QLatin1String(KindObject) || node->kind == QLatin1String(KindDataSource)) && node->object) {
        m_doc->SetNowYObj(node->object);
        return;
    }
    // Choosing a page also brings it to the front in the theme. It does not return here: the page
    // is still handed to the document at the end.
    if (node->kind == QLatin1String(KindPage))
        FThemeLoader->SetActivePage(node->object);
    if (node->kind == QLatin1String(KindDataSources) || node->kind == QLatin1String(KindSettings)) {
        // A group node shows itself: its text and kind.
        m_doc->SetNode(vt::frames::RShownObj::TreeNode(node->text(0), node->kind));
        return;
    }
    m_doc->SetNode(vt::frames::RShownObj::Of(node->object));
}

QObject *TFrmQuillmark::NowYObj() const
{
    return m_doc->NowYObj();
}

vt::ui::Control *TFrmQuillmark::NowYControl() const
{
    return m_doc->NowYControl();
}

TvtDataSource *TFrmQuillmark::NowDS() const
{
    return m_doc->NowDS();
}

void TFrmQuillmark::SetNowYObj(QObject *obj)
{
    // Null means "back to the theme", not "nothing selected": the theme's own node becomes
    // current.
    if (!obj) {
        selectNode(m_tree->themeNode());
        return;
    }
    m_doc->SetNowYObj(obj);
}

namespace {

// Compares identity, not content: the same object, command and kind of node count as equal even if
// a value inside has changed. Whoever needs fresh values must call InitAllFM, as InitProp does.
bool sameShown(const vt::frames::RShownObj &a, const vt::frames::RShownObj &b)
{
    return a.obj() == b.obj() && a.cmd() == b.cmd() && a.isTreeNode == b.isTreeNode && a.nodeKind == b.nodeKind;
}

} // namespace

// The reverse of selectNode: finds the tree node for what the document shows. An object is looked
// up in the tree; without one, the two group nodes are told apart by their kind. The result is
// null if nothing fits, and the tree then keeps its place.
TDesignTreeItem *TFrmQuillmark::currentNode() const
{
    const vt::frames::RShownObj &now = m_doc->Node();
    if (QObject *obj = now.obj())
        return nodeOf(obj);
    if (now.nodeKind == QLatin1String(KindDataSources))
        return m_tree->dataSourcesNode();
    if (now.nodeKind == QLatin1String(KindSettings))
        return m_tree->settingsNode();
    return nullptr;
}

// Runs after the document's current object has changed, whichever view caused it. Each view is
// touched only if it differs, so the one the change came from is not disturbed.
void TFrmQuillmark::followCurrent()
{
    // The tree: the node of the current object (or the group node).
    TDesignTreeItem *node = currentNode();
    if (node && m_tvObj->currentItem() != node) {
        // The tree follows; what it tells meanwhile is this very change.
        const QSignalBlocker quiet(m_tvObj);
        m_tvObj->setCurrentItem(node);
    }
    // The selection frame.
    if (vt::ui::Control *control = m_doc->NowYControl()) {
        // A newly chosen control gets the frame; for the same control the frame is only brought up
        // to date. Data sources and group nodes have no control, and for them the frame is hidden.
        if (m_selection->object() != control)
            m_selection->SelectObj(control);
        else
            m_selection->UpdateSelectObj();
    } else {
        m_selection->HideSelectObj();
    }
    // The data-source strip.
    m_tree->SelectStripItem(m_doc->NowDS());
    // The property panel: the object, or the command shown instead.
    if (m_propertyPanel && !sameShown(m_propertyPanel->Shown(), m_doc->Shown()))
        m_propertyPanel->InitAllFM(m_doc->Shown());
}

// Runs when an object's own data has changed, such as its name, visibility or bounds. The node and
// the strip are updated for any object, the frame and the panel only for the current one.
void TFrmQuillmark::followObject(QObject *obj)
{
    if (TDesignTreeItem *node = nodeOf(obj)) {
        // Setting the text or the check box would send itemChanged, whose handler writes the
        // visibility back to the control.
        const QSignalBlocker quiet(m_tvObj);
        if (auto *c = qobject_cast<vt::ui::Control *>(obj)) {
            if (node->kind == QLatin1String(KindObject)) {
                node->setText(0, c->name());
                node->setCheckState(0, c->isControlVisible() ? Qt::Checked : Qt::Unchecked);
            }
        } else if (auto *ds = qobject_cast<TvtDataSource *>(obj)) {
            node->setText(0, ds->objectName());
        } else if (auto *page = qobject_cast<TSettingPage *>(obj)) {
            node->setText(0, page->Caption);
        }
    }
    if (auto *ds = qobject_cast<TvtDataSource *>(obj))
        m_tree->RenameStripItem(ds, ds->objectName());
    if (obj != m_doc->NowYObj())
        return;
    // The frame takes the object's new bounds, and the panel's position and
    // size rows show them.
    if (m_doc->NowYControl() && !m_selection->isLeading())
        m_selection->UpdateSelectObj();
    // Only these three rows are told to read again; the panel is not filled anew. It must be
    // showing this very object and have its binding ready.
    if (m_propertyPanel && m_propertyPanel->PropBD && m_doc->Shown().obj() == obj)
        for (const char *member : {"Position", "Width", "Height"})
            m_propertyPanel->PropBD->Notify(obj, QString::fromLatin1(member));
    // Called after every change to the current object, not only after a new name, so the receiver
    // must cope with calls where the name is the same.
    if (m_objectRenamed)
        m_objectRenamed(obj);
}

// Tells the document and leaves the tree alone. followObject hangs on the document's objectChanged
// signal, so node, strip, frame and panel are all served by one path.
void TFrmQuillmark::UpdateTreeNodeByObj(QObject *obj)
{
    m_doc->ObjectChanged(obj);
}

TDesignTreeItem *TFrmQuillmark::nodeOf(const QObject *obj) const
{
    return FindNodeByObject(m_tvObj, obj);
}

// ---- saving ---------------------------------------------------------------------

bool TFrmQuillmark::Save()
{
    // True means the theme is written and the script counts as unmodified. On failure the modified
    // mark stays, and the user has already been told, so callers show no message of their own.
    QString error;
    if (!FThemeLoader->SaveTheme(&error)) {
        // Every file is replaced whole or not at all: the one named keeps
        // its old content, so the user knows nothing was half written.
        const QString text = Lang(QStringLiteral("The theme could not be saved:")) + QStringLiteral("\r\n") + error
                             + QStringLiteral("\r\n") + Lang(QStringLiteral("That file keeps what it held before."));
        PrintLog(text);
        ShowMsgBox(text, 1);
        return false;
    }
    m_se->clearModified();
    return true;
}

// True means the caller may go on and drop the open theme: it was saved, or the user said No. The
// question comes every time, with no test for actual changes.
bool TFrmQuillmark::AskSaveChanges()
{
    QString text = Lang(QStringLiteral("Save changes to theme \"%s\"?"));
    // The text carries %s, which QString::arg does not fill in, so the name is put in by
    // replacement.
    text.replace(QLatin1String("%s"), FThemeLoader->CurThemeName());
    switch (ShowMsgBox(text, 3)) {
    case 6: // Yes: a failed save keeps the theme open, so nothing is lost.
        return Save();
    case 7: // No
        return true;
    default: // Cancel, or the box closed
        return false;
    }
}

// ---- text commands ----------------------------------------------------------------

bool TFrmQuillmark::StartCommandServer(QString *error)
{
    // Can be called again at any time: a server that is already listening is kept.
    if (m_server && m_server->isListening())
        return true;
    QPointer<TFrmQuillmark> self(this);
    m_server = std::make_unique<TextCommandServer>([self](const QString &text) {
        return self ? self->ReceiveText(text) : false;
    });
    return m_server->listen(QString::fromLatin1(DesignerWindowClass), error);
}

// The result tells the sender only whether the command was taken, not how it ended. Text that
// cannot be split and unknown commands get false at once; the known ones are queued and run by
// DoCmd later.
bool TFrmQuillmark::ReceiveText(const QString &text)
{
    QString command;
    QString parameter;
    if (!SplitTextCommand(text, &command, &parameter))
        return false;
    // These names must stay the same as those DoCmd handles. A command added only there would be
    // turned away here.
    if (!SameTextTrim(command, QStringLiteral("showMsg")) && !SameTextTrim(command, QStringLiteral("editTheme")))
        return false;
    // The sender waits for the answer only, not for a question or a load.
    QPointer<TFrmQuillmark> self(this);
    return inbox().post(
        [self, command, parameter] {
            if (self)
                self->DoCmd(command, parameter);
        },
        QStringLiteral("the text command \"%1\"").arg(command));
}

// True during a load, before the first one has finished, and while a modal dialog is open. In
// these states another load would pull objects away from under running code.
bool TFrmQuillmark::isBusy() const
{
    return m_loading || !m_isInitFinished || QApplication::activeModalWidget() != nullptr;
}

TextCommandInbox &TFrmQuillmark::inbox()
{
    if (!m_inbox) {
        QPointer<TFrmQuillmark> self(this);
        // Made on first use and owned by the form. The first routine decides whether a waiting
        // command may run: the form must exist, not be closed and not be busy.
        m_inbox = new TextCommandInbox([self] { return self && !self->m_closed && !self->isBusy(); },
                                       [self](const QString &line) {
                                           if (self)
                                               self->PrintLog(line);
                                       },
                                       100, this);
    }
    return *m_inbox;
}

int TFrmQuillmark::pendingCommandCount() const
{
    return m_inbox ? m_inbox->size() : 0;
}

// True means the command is known and was taken up, not that it succeeded: editTheme counts as
// done even if the user cancels the save question or the name is refused.
bool TFrmQuillmark::DoCmd(const QString &cmdtxt, const QString &pmStr)
{
    if (SameTextTrim(cmdtxt, QStringLiteral("showMsg"))) {
        ShowMsgBox(pmStr, 0);
        return true;
    }
    if (SameTextTrim(cmdtxt, QStringLiteral("editTheme"))) {
        // The inbox makes this test before it runs a command; here it covers direct calls as well.
        // The command goes back into the queue and returns to this method when the form is free.
        if (isBusy()) {
            // Never a load nested in a half-built scene or under a dialog.
            QPointer<TFrmQuillmark> self(this);
            return inbox().post(
                [self, cmdtxt, pmStr] {
                    if (self)
                        self->DoCmd(cmdtxt, pmStr);
                },
                QStringLiteral("the text command \"%1\"").arg(cmdtxt));
        }
        editTheme(pmStr.trimmed());
        return true;
    }
    return false;
}

// Brings the window forward in any case, so an empty name is a way to do just that. A bad name is
// reported and the open theme stays; a good one still has to pass the save question.
void TFrmQuillmark::editTheme(const QString &name)
{
    raise();
    activateWindow();
    if (name.isEmpty())
        return;
    const QString problem = ThemeNameProblem(name);
    if (!problem.isEmpty()) {
        PrintLog(problem);
        ShowMsgBox(problem, 1);
        return;
    }
    if (!AskSaveChanges())
        return;
    LoadTheme(name);
}

// ---- system menu --------------------------------------------------------------------

void TFrmQuillmark::miNewClick()
{
    // The save question comes before the name dialog. Cancelling either one leaves the present
    // theme open.
    if (!AskSaveChanges())
        return;
    const QString name = newThemeDialog ? newThemeDialog(this) : QString();
    if (!name.isEmpty())
        LoadTheme(name);
}

void TFrmQuillmark::miOpenClick()
{
    const QString file = ChooseOpenFile(this, Lang(QStringLiteral("Open Theme")), ThemesPath(),
                                        QStringLiteral("Vantora Theme (*.vnt)"));
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // Any other file name is ignored without a message; case does not matter, so "Theme.VNT" is
    // accepted.
    if (info.fileName().compare(QLatin1String("theme.vnt"), Qt::CaseInsensitive) != 0)
        return;
    // A theme is known by its folder: for "<themes>/Clock/theme.vnt" the name is "Clock". A file
    // directly in the root of a drive has no folder name, and nothing is opened.
    const QString name = QFileInfo(info.absolutePath()).fileName();
    if (name.isEmpty())
        return;
    // Only a theme of the themes folder opens: one elsewhere would be
    // mistaken for the theme of the same name there.
    const QString parent = QFileInfo(QFileInfo(info.absolutePath()).absolutePath()).canonicalFilePath();
    // Canonical paths resolve links and ".." so that both sides compare alike. A path that does
    // not exist gives an empty string, hence the isEmpty test: two empty paths would otherwise
    // count as equal.
    const QString themes = QFileInfo(ThemesPath()).canonicalFilePath();
    if (themes.isEmpty() || parent != themes || !IsThemeFolderName(name)) {
        const QString text = Lang(QStringLiteral("Only themes in %1 can be opened; %2 lies elsewhere."))
                                 .arg(ThemesPath(), QDir::toNativeSeparators(file));
        PrintLog(text);
        ShowMsgBox(text, 1);
        return;
    }
    if (!AskSaveChanges())
        return;
    LoadTheme(name);
}

void TFrmQuillmark::miOpenFolderClick()
{
    CurrentLauncher().openUrl(QUrl::fromLocalFile(CurThemePath()));
}

void TFrmQuillmark::miSaveClick()
{
    Save();
}

void TFrmQuillmark::miExitClick()
{
    // Goes through closeEvent, so the save question is asked here too.
    close();
}

// ---- panels ---------------------------------------------------------------------------

vt::frames::TFmPropertys *TFrmQuillmark::propertyPanel() const
{
    return m_propertyPanel.data();
}

void TFrmQuillmark::InitPropertysFrame()
{
    // Made once and then kept across themes. The call comes from a queued timer, and the window
    // may have been closed in between.
    if (m_propertyPanel || m_closed)
        return;
    auto *panel = new vt::frames::TFmPropertys(m_panelHost.get(), m_pnlRight);
    panel->setObjectName(QStringLiteral("FmPropertys"));
    QPointer<TFrmQuillmark> self(this);
    panel->OnUpdateSelection = [self](QObject *obj) {
        if (self)
            self->m_panelHost->UpdateSelection(obj);
    };
    panel->OnUpdateTreeNodeByObj = [self](QObject *obj) {
        if (self)
            self->UpdateTreeNodeByObj(obj);
    };
    panel->RefreshLang();
    panel->InitAllFM(nullptr);
    setUpdatesEnabled(false);
    m_lbPropLoading->setVisible(false);
    // Goes above the hidden "Loading..." label. The cast relies on buildForm having given
    // m_pnlRight a QVBoxLayout.
    static_cast<QVBoxLayout *>(m_pnlRight->layout())->insertWidget(0, panel, 1);
    m_propertyPanel = panel;
    // Until the author moves them, the columns make room for its rows.
    if (m_splitters->byDefault())
        m_splitters->PlaceDefaultColumns();
    setUpdatesEnabled(true);
    // followCurrent skipped the panel while it did not exist, so it catches up here with what the
    // load has selected.
    m_propertyPanel->InitAllFM(m_doc->Shown());
}

void TFrmQuillmark::InitActionFrame()
{
    // With a panel in place this only refreshes it. Otherwise the factory is asked to make one; if
    // none is set, "Loading..." stays on show.
    if (m_actionPanel) {
        m_lbActionLoading->setVisible(false);
        if (m_actionUpdate)
            m_actionUpdate();
        return;
    }
    if (ActionPanelFactory())
        ActionPanelFactory()(*this);
}

// Puts the panel under the action title, where the layout makes it a child of m_epdAction.
// LoadTheme calls clear before the old theme's objects go; update runs here and again after each
// later load. A null panel is ignored.
void TFrmQuillmark::SetActionPanel(QWidget *panel, std::function<void()> clear, std::function<void()> update)
{
    if (!panel)
        return;
    setUpdatesEnabled(false);
    m_lbActionLoading->setVisible(false);
    m_epdAction->layout()->addWidget(panel);
    m_actionPanel = panel;
    m_actionClear = std::move(clear);
    m_actionUpdate = std::move(update);
    setUpdatesEnabled(true);
    if (m_actionUpdate)
        m_actionUpdate();
}

void TFrmQuillmark::InitProp(QObject *AObj)
{
    if (!m_propertyPanel)
        return;
    // Null lets go of what is about to go; an object is shown again, as
    // current, with what changed in it.
    if (!AObj) {
        m_propertyPanel->InitAllFM(nullptr);
        return;
    }
    // If another object is current, or a command is shown in place of its object, the object's
    // node is selected first. An object without a node leaves the selection as it is.
    if (AObj != m_doc->NodeObject() || m_doc->NowCommand())
        selectNode(nodeOf(AObj));
    // Always filled again, even after selectNode: followCurrent leaves the panel alone when the
    // same object is shown, and here its values have changed.
    m_propertyPanel->InitAllFM(m_doc->Shown());
}

// ---- script, log, options ---------------------------------------------------------------

void TFrmQuillmark::UpdateScriptFuncList()
{
    // Reads the text in the editor, so functions not yet saved are in the list as well.
    scriptFuncList = ParseScriptFunctions(m_se->text());
}

void TFrmQuillmark::SwitchToScriptEditor()
{
    m_tcCenter->setCurrentWidget(m_tabScript);
    // The tab has to be switched first, because a widget on a hidden page does not get the
    // keyboard.
    m_se->editor()->setFocus();
}

void TFrmQuillmark::PrintLog(const QString &aLog)
{
    // Makes room before adding, so the limit holds after each call; the oldest lines are at the
    // top. takeItem hands the item over to the caller, which must delete it.
    while (m_lboxLog->count() >= MaxLogLines)
        delete m_lboxLog->takeItem(0);
    m_lboxLog->addItem(QDateTime::currentDateTime().toString(QStringLiteral("[hh:mm:ss]")) + QStringLiteral(": ")
                       + aLog);
    m_lboxLog->scrollToBottom();
}

void TFrmQuillmark::ShowLogPanel(bool show)
{
    // Shown or not, the header stays: the author opens it again.
    m_layCenterBottom->setVisible(true);
    setLogExpanded(show);
}

bool TFrmQuillmark::IsLogExpanded() const
{
    return m_logExpanded;
}

// Folded, the log's row is pinned to the height of its header; open, it can be sized freely from
// header + 60 upwards. The height is remembered on folding and given back on opening.
void TFrmQuillmark::setLogExpanded(bool on)
{
    // Must be worked out before m_logExpanded is overwritten. A repeated call with the same state
    // then neither remembers a wrong height nor undoes what the author has dragged.
    const bool changed = on != m_logExpanded;
    m_logExpanded = on;
    {
        // setChecked would otherwise send toggled, which calls this method again.
        const QSignalBlocker block(m_logHeader);
        m_logHeader->setChecked(on);
    }
    m_logHeader->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    m_lboxLog->setVisible(on);
    const int header = m_logHeader->sizeHint().height();
    if (!on) {
        // Only a visible row taller than its header is worth remembering. Otherwise folding during
        // construction would store a height that the log never really had.
        if (changed && m_layCenterBottom->isVisible() && m_layCenterBottom->height() > header)
            m_logRowHeight = m_layCenterBottom->height();
        m_layCenterBottom->setMaximumHeight(header);
        m_layCenterBottom->setMinimumHeight(header);
    } else {
        m_layCenterBottom->setMinimumHeight(header + 60);
        m_layCenterBottom->setMaximumHeight(QWIDGETSIZE_MAX);
        if (changed) {
            // Back to the height it had, taken from the panel above.
            const QList<int> sizes = m_sptBottom->sizes();
            // Before the splitter has been laid out its sizes add up to 0, and there is nothing to
            // share out yet.
            if (sizes.size() == 2 && sizes[0] + sizes[1] > 0) {
                const int total = sizes[0] + sizes[1];
                // The log gets its old height but at most half the space. With a header of 24, a
                // total of 600 and 400 remembered, the bounds are 84 and 300, so both parts get
                // 300. With a total of 100, half would be 50; the inner max lifts the upper bound
                // to 84, since std::clamp needs it no lower than the lower one.
                const int logHeight = std::clamp(m_logRowHeight, header + 60, std::max(header + 60, total / 2));
                m_sptBottom->setSizes({total - logHeight, logHeight});
            }
        }
    }
}

// ---- splitters ----------------------------------------------------------------------

void TFrmQuillmark::PlaceSplitters()
{
    m_splitters->Place();
}

void TFrmQuillmark::SaveSplitters()
{
    m_splitters->Save();
}

void TFrmQuillmark::ShowOptions()
{
    QPointer<TFrmQuillmark> self(this);
    auto *dialog = new TFrmDesigOption(this, [self](bool on) {
        if (!self || !self->FThemeLoader)
            return;
        // The grid is switched by its brush: Solid draws it, None hides it. Without a wallpaper
        // object nothing happens.
        if (vt::scene::TvtWallpaperImage *wp = self->FThemeLoader->wallpaper())
            wp->Grid()->setKind(on ? vt::ui::BrushKind::Solid : vt::ui::BrushKind::None);
    });
    // The dialog frees itself when closed.
    dialog->exec();
}

void TFrmQuillmark::YConOnEditModeMouseDown(QObject *sender, int button)
{
    if (!m_isInitFinished)
        return;
    // Any button selects, and the right one opens the object menu as well. Selecting comes first,
    // so the menu opens with the clicked object as the current one.
    m_doc->SetNowYObj(sender);
    if (button == int(vt::ui::MouseButton::Right))
        vt::ui::Scene::popupMenu(m_pmObj);
}

void TFrmQuillmark::tvObjChange(QTreeWidgetItem *item)
{
    selectNode(item);
}

TDesignTreeItem *TFrmQuillmark::themeNode() const
{
    return m_tree->themeNode();
}

TDesignTreeItem *TFrmQuillmark::WindowNode() const
{
    return m_tree->windowNode();
}

TDesignTreeItem *TFrmQuillmark::dataSourcesNode() const
{
    return m_tree->dataSourcesNode();
}

TDesignTreeItem *TFrmQuillmark::settingsNode() const
{
    return m_tree->settingsNode();
}

TDesignTreeItem *TFrmQuillmark::FirstPageNode() const
{
    return m_tree->firstPageNode();
}

void TFrmQuillmark::RemoveStripItem(QObject *source)
{
    m_tree->RemoveStripItem(source);
}

void TFrmQuillmark::SelectDataSource(QObject *source)
{
    // Null is ignored here, while SetNowYObj of this class would take it as a wish to go to the
    // theme node.
    if (source)
        m_doc->SetNowYObj(source);
}

QObject *TFrmQuillmark::stripSource(QListWidgetItem *item) const
{
    return m_tree->stripSource(item);
}

// ---- closing ---------------------------------------------------------------------------------

void TFrmQuillmark::closeEvent(QCloseEvent *event)
{
    // After FormClose or a cancelled start there is nothing left to ask, so a further close goes
    // straight through.
    if (m_closed) {
        event->accept();
        return;
    }
    // FormCloseQuery: always the save question.
    if (!AskSaveChanges()) {
        // The window stays open on Cancel and also when saving failed, so unsaved work is still
        // there.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// Called from closeEvent, or from the destructor if the window goes without having been closed.
// The theme is still loaded at this point; the destructor removes it later.
void TFrmQuillmark::FormClose()
{
    // Tested before m_closed is set, so the column widths are saved once. Columns that were never
    // placed are not saved, as they would not hold the author's layout.
    if (m_splitters && m_splitters->placed() && !m_closed)
        SaveSplitters();
    // Set before the inbox is emptied: from here on its readiness test fails, and a panel still
    // queued by LoadTheme is not made any more.
    m_closed = true;
    AppClosing = true;
    if (m_inbox)
        m_inbox->clear();
    if (m_server)
        m_server->close();
    // Goes while the theme's objects still exist. m_actionPanel then turns null by itself, so the
    // same delete in the destructor does nothing.
    delete m_actionPanel.data();
}

} // namespace designer
