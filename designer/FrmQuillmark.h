// The designer's one main form: the theme tree on the left, the design
// canvas and the script editor in the middle, the property panel and the log
// on the right, the system menu in the top bar. It owns the edit-mode theme
// loader bound to the canvas's design root, whose designer hooks build the
// tree as the loader reads (tree/TreeBuilder.h), and the document that owns
// the current object. Vantora reaches it through the text-command socket
// "FMTFrmQuillmark".
//
// Exactly one exists for the run; dialogs and panels reach it through
// FrmQuillmark().
#pragma once

#include "designer/ColumnSplitters.h"
#include "designer/tree/DesignTree.h"
#include "designer/script/ScriptEditor.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QMimeData;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class TextCommandInbox;
class TextCommandServer;
class TThemeLoader;
class TvtDataSource;

namespace vt::ui {
class Control;
class Layout;
} // namespace vt::ui

namespace vt::frames {
class TFmPropertys;
}

namespace designer {

class TColumnSplitters;
class TComponentList;
class TDesignDocument;
class TTreeBuilder;
class TDesignCanvas;
class TDesignTree;
class TRatioController;
class TSelectionController;
class TPanelHost;
class IDeviceDirectory;

class TFrmQuillmark : public QMainWindow
{
    Q_OBJECT
public:
    // FormCreate: the parts of the form, the edit-mode loader on the design
    // root, the component box, the texts.
    explicit TFrmQuillmark(QWidget *parent = nullptr);
    // FormDestroy.
    ~TFrmQuillmark() override;

    // FormShow: chooses the theme from the program's arguments or from the
    // New Theme dialog, builds the script editor and loads the theme. False
    // when the user cancelled the dialog: the program ends.
    bool FormShow(const QStringList &programArguments);

    // ---- themes ------------------------------------------------------------
    void LoadTheme(const QString &aThemeName, const QString &aLayoutFileName = QString());
    // Writes the theme; false (told in a box and the log) when it failed.
    bool Save();
    // The save question; true when the caller may go on (Yes saved, or No).
    bool AskSaveChanges();

    // ---- text commands -----------------------------------------------------
    // Listens on the socket "FMTFrmQuillmark"; false when it cannot.
    bool StartCommandServer(QString *error = nullptr);
    // A text as the socket delivers it: known commands are answered at once
    // with true and run right after, never inside the sender's wait.
    bool ReceiveText(const QString &text);
    // One command: "showMsg" and "editTheme" are known (true), others not.
    // An "editTheme" that comes while a theme loads or a dialog is open waits
    // until both are over.
    bool DoCmd(const QString &cmdtxt, const QString &pmStr);
    int pendingCommandCount() const;

    // ---- system menu ---------------------------------------------------------
    void miNewClick();
    void miOpenClick();
    void miOpenFolderClick();
    void miSaveClick();
    void miExitClick();
    QMenu *pmSys() const { return m_pmSys; }

    // Seam for the New Theme dialog (tests answer instead): the new theme's
    // name, empty on Cancel.
    std::function<QString(QWidget *parent)> newThemeDialog;

    // ---- panels --------------------------------------------------------------
    // Both are made once, after the first theme load has been drawn. The
    // property panel fills the right column; the action panel comes from
    // its factory (set by the program), which places it with SetActionPanel.
    static std::function<void(TFrmQuillmark &)> &ActionPanelFactory();
    void InitPropertysFrame();
    void InitActionFrame();
    vt::frames::TFmPropertys *propertyPanel() const;
    QWidget *pnlRight() const { return m_pnlRight; }
    // The action panel fills the "Action and Command" expander; clear runs
    // before each load, update after it.
    void SetActionPanel(QWidget *panel, std::function<void()> clear, std::function<void()> update);
    QWidget *actionPanel() const { return m_actionPanel; }
    QWidget *epdAction() const { return m_epdAction; }
    // Shows an object in the property panel, when the panel exists.
    void InitProp(QObject *AObj);
    // A node's text and check box after its object was renamed or shown or
    // hidden.
    void UpdateTreeNodeByObj(QObject *obj);

    // ---- the parts other parts reach -----------------------------------------
    TThemeLoader *ThemeLoader() const { return FThemeLoader.get(); }
    TDesignCanvas *canvas() const { return m_canvas; }
    vt::ui::Layout *layDesignRoot() const;
    QTreeWidget *tvObj() const { return m_tvObj; }
    QListWidget *lboxDS() const { return m_lboxDS; }
    QListWidget *lboxLog() const { return m_lboxLog; }
    QTabWidget *tcCenter() const { return m_tcCenter; }
    QWidget *tabDesign() const { return m_tabDesign; }
    QWidget *tabScript() const { return m_tabScript; }
    QWidget *layLeft() const { return m_layLeft; }
    QLabel *lbLoading() const { return m_lbLoading; }
    QToolButton *sbtMenu() const { return m_sbtMenu; }
    TScriptEditor *se() const { return m_se; }
    bool IsInitFinished() const { return m_isInitFinished; }
    TDesignTreeItem *themeNode() const;
    TDesignTreeItem *WindowNode() const;
    // The first page's node (the first page node under the layout node).
    TDesignTreeItem *FirstPageNode() const;
    TDesignTreeItem *dataSourcesNode() const;
    TDesignTreeItem *settingsNode() const;
    // The node of what the designer works on (the document's current
    // object or group node), or null.
    TDesignTreeItem *currentNode() const;
    // The node of an object, data source, page or setting page, or null.
    TDesignTreeItem *nodeOf(const QObject *obj) const;

    // The script's functions, as UpdateScriptFuncList last found them.
    QList<RStrIntItem> scriptFuncList;
    void UpdateScriptFuncList();
    void SwitchToScriptEditor();

    void PrintLog(const QString &aLog);
    // True opens the log under its header, false folds it to the header.
    void ShowLogPanel(bool show);
    bool IsLogExpanded() const;
    QWidget *layCenterBottom() const { return m_layCenterBottom; }
    QToolButton *logHeader() const { return m_logHeader; }
    // The splitters: the author's positions from settings.ini, else widths
    // that show the tree and the property panel's rows whole.
    QSplitter *splMain() const { return m_splMain; }
    void PlaceSplitters();
    void SaveSplitters();

    // Where the designer finds receivers (null: none known).
    std::shared_ptr<IDeviceDirectory> devices;
    // The options dialog (grid switch).
    void ShowOptions();

    // The edit-mode press and release on a theme object.
    void YConOnEditModeMouseDown(QObject *sender, int button = 0);

    // ---- the current object ------------------------------------------------------
    // The one object or data source the form shows, the visual object among
    // them and the data source: the tree's current node, the selection frame,
    // the data-source strip and the property panel all follow it.
    QObject *NowYObj() const;
    vt::ui::Control *NowYControl() const;
    TvtDataSource *NowDS() const;
    // Makes a theme object or data source current (null: the theme node).
    void SetNowYObj(QObject *obj);
    // The one owner of the current object, node and command.
    TDesignDocument *document() const { return m_doc; }
    // Told when a shown object was renamed or resized (the action editor's
    // event rows name new actions after it).
    void SetObjectRenamedListener(std::function<void(QObject *obj)> listener) { m_objectRenamed = std::move(listener); }

    // ---- tree and canvas -------------------------------------------------------
    TSelectionController *selection() const { return m_selection; }
    TRatioController *ratio() const { return m_ratio; }
    TComponentList *lboxControl() const { return m_lboxControl; }
    TComponentList *lboxDataSource() const { return m_lboxDataSource; }
    QMenu *pmObj() const { return m_pmObj; }
    QMenu *pmDs() const { return m_pmDs; }
    // The selected node shown: the frame, the active page, the panel.
    void tvObjChange(QTreeWidgetItem *item);
    // The strip item of a data source goes (the source is being deleted).
    void RemoveStripItem(QObject *source);
    // Its tree node and strip item become selected.
    void SelectDataSource(QObject *source);
    // The data source of a strip item.
    QObject *stripSource(QListWidgetItem *item) const;
    // A component dropped at a point of the canvas view.
    void DropOnCanvas(const QMimeData *data, QPoint viewPos);
    // The selection frame's object double-clicked: a picture asks for its
    // file, a text for its words.
    void selectionObjDblClick(QObject *obj);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The loader's part of LoadTheme (tests make it fail).
    virtual void loadIntoLoader(const QString &aThemeName, const QString &aLayoutFileName);

private:
    void buildForm();
    void RefreshLang();
    void FormClose();
    void restoreAfterLoad(const QString &aThemeName);
    void selectNode(QTreeWidgetItem *item);
    // The views follow the document: the current object and what changed
    // in an object.
    void followCurrent();
    void followObject(QObject *obj);
    TextCommandInbox &inbox();
    bool isBusy() const;
    void editTheme(const QString &name);
    // Whether arrow keys nudge the selected object while this widget has
    // the focus: only when no edit control has it.
    bool NudgesWithFocus(const QWidget *focus) const;
    QWidget *m_dotAnchor = nullptr;

    std::unique_ptr<TThemeLoader> FThemeLoader;
    std::unique_ptr<TextCommandServer> m_server;
    TDesignCanvas *m_canvas = nullptr;
    TSelectionController *m_selection = nullptr;
    TRatioController *m_ratio = nullptr;
    TDesignTree *m_tvObj = nullptr;
    QListWidget *m_lboxDS = nullptr;
    QListWidget *m_lboxLog = nullptr;
    TComponentList *m_lboxControl = nullptr;
    TComponentList *m_lboxDataSource = nullptr;
    QMenu *m_pmObj = nullptr;
    QMenu *m_pmDs = nullptr;
    void buildCanvasParts();
    QTabWidget *m_tcComponet = nullptr;
    QTabWidget *m_tcCenter = nullptr;
    QWidget *m_tabDesign = nullptr;
    QWidget *m_tabScript = nullptr;
    QWidget *m_plTopBar = nullptr;
    QWidget *m_layDesign = nullptr;
    QWidget *m_layLeft = nullptr;
    QWidget *m_layCenter = nullptr;
    QWidget *m_pnlRight = nullptr;
    QWidget *m_epdAction = nullptr;
    QWidget *m_epdComp = nullptr;
    QWidget *m_layCenterBottom = nullptr;
    QLabel *m_lbLoading = nullptr;
    QLabel *m_lbPropLoading = nullptr;
    QLabel *m_lbActionLoading = nullptr;
    QLabel *m_lbActionTitle = nullptr;
    QLabel *m_lbCompTitle = nullptr;
    QToolButton *m_logHeader = nullptr;
    QSplitter *m_sptBottom = nullptr;
    QSplitter *m_leftSplit = nullptr;
    QSplitter *m_designSplit = nullptr;
    TColumnSplitters *m_splitters = nullptr;
    bool m_logExpanded = true;
    int m_logRowHeight = 180;
    void setLogExpanded(bool on);
    QToolButton *m_sbtMenu = nullptr;
    QMenu *m_pmSys = nullptr;
    QAction *m_miNew = nullptr;
    QAction *m_miOpen = nullptr;
    QAction *m_miOpenFolder = nullptr;
    QAction *m_miSave = nullptr;
    QAction *m_miSaveAs = nullptr;
    QAction *m_miExit = nullptr;
    QSplitter *m_splMain = nullptr;
    TScriptEditor *m_se = nullptr;

    std::unique_ptr<TPanelHost> m_panelHost;
    QPointer<vt::frames::TFmPropertys> m_propertyPanel;
    QPointer<QWidget> m_actionPanel;
    std::function<void()> m_actionClear;
    std::function<void()> m_actionUpdate;

    TDesignDocument *m_doc = nullptr;
    std::function<void(QObject *obj)> m_objectRenamed;

    bool m_isInitFinished = false;
    bool m_loading = false;
    bool m_closed = false;
    std::unique_ptr<TTreeBuilder> m_tree;

    TextCommandInbox *m_inbox = nullptr;
};

// The program's one main form (null before it exists and after it is gone).
TFrmQuillmark *FrmQuillmark();

} // namespace designer
