// The root and host of one loaded theme.
//
// A loader builds a theme folder into a scene below a root control: the
// wallpaper picture ("layout"), the view pager ("pages") with its pages and
// objects, the data sources, the actions, the label store and the script.
// Every theme object asks it for host services through the interfaces of
// scene/intf (actions, command targets, labels, paths, script calls).
//
// The work is split in three units: ThemeLoader.cpp (life of a theme:
// creation, loading in order, closing), LayoutIO.cpp (reading and writing
// the layout document) and ThemeHost.cpp (the host interfaces).
//
// Problems with a theme's files never stop a load. Each one (the file, the
// object it concerns, what is wrong) goes to the debug log and the message
// sink (the designer's log panel) and is kept in LoadProblems() until the
// next load; when the load ends, the user sees one summary naming the theme,
// the number of problems and the first few (a message box in the runtime).
// A theme without problems shows nothing.
//
// User-interface thread only.
#pragma once

#include "scene/LabelStore.h"
#include "scene/intf/ObjectIntf.h"
#include "scene/lua/ThemeScript.h"
#include "themes/LayoutSource.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IThemeDesignerHooks;
class IThemeDesignerNode;
class JsonNode;
class TvtDataSource;
struct lua_State;

namespace vt::ui {
class Control;
}
namespace vt::scene {
class TYAction;
class TvtViewPager;
class TvtWallpaperImage;
class YObjectBase;
} // namespace vt::scene

// One problem found while loading a theme.
struct TThemeProblem
{
    QString file;   // the file it is in (full path), may be empty
    QString object; // the object or data source it concerns, may be empty
    QString text;   // what is wrong and what the load did about it
    // "file: object "name": text"; the file relative to `folder` when it
    // lies inside it.
    QString toText(const QString &folder = QString()) const;
};

// A message of a file routine without the "file: " it starts with, for a
// report that names the file itself.
QString WithoutFilePrefix(const QString &message, const QString &file);

// Registers, once per program, every class a layout can name (controls,
// effects, commands and the object and data-source kinds); the first loader
// calls it, and so may whatever lists the kinds before a theme is open.
// False when a kind was refused.
bool RegisterThemeClasses();

class TThemeLoader : public QObject,
                     public vt::scene::IYCMDIntf,
                     public vt::scene::IYAppIntf,
                     public vt::scene::IYDataSourceIntf,
                     public vt::scene::IYLabelStoreIntf,
                     public vt::scene::IYContainerIntf,
                     public vt::lua::IThemeScriptHost
{
    Q_OBJECT
    Q_PROPERTY(QObject *ActivePage READ ActivePage WRITE SetActivePage)
    Q_PROPERTY(bool IsEditMode READ GetIsEditMode)
    Q_PROPERTY(QString OnLoad MEMBER FOnLoad)
    Q_PROPERTY(QString OnBeforeLoad MEMBER FOnBeforeLoad)

public:
    using MessageSink = std::function<void(const QString &text)>;
    using TCmdParams = vt::scene::TCmdParams;

    // Layouts nested deeper than this are cut there, with a message.
    static constexpr int MaxLayoutDepth = 64;
    // A script that runs longer than this in one go (its start or one call
    // into it) is stopped with an error.
    static constexpr int DefaultScriptTimeLimitMs = 3000;

    // aThemeScreenWidth above 0 replaces the screen width (tests, designer);
    // the height is not used.
    TThemeLoader(QObject *AOwner, const QString &AThemeName, vt::ui::Control *ARootControl, bool aIsEditMode,
                 int aThemeScreenWidth = -1, int aThemeScreenHeight = -1);
    ~TThemeLoader() override;

    // ---- life of a theme (ThemeLoader.cpp) -------------------------------
    // Owner and root replace the stored ones only when given.
    void loadTheme(const QString &AThemeName, QObject *AOwner = nullptr, vt::ui::Control *ARootControl = nullptr,
                   bool aIsNeedLoadWall = false, const QString &aLayoutFileName = QString());
    void closeTheme();
    // Called by each load once its scene is built and drawn, before the load
    // actions and onLoad run (they may wait): a window shows itself there.
    void setSceneBuilt(std::function<void()> hook) { m_sceneBuilt = std::move(hook); }
    void LoadThemeLayout(QObject *AOwner, vt::ui::Control *aParent, const QString &aLayoutFileName);
    void InitThemeInfo();
    void loadWallpaper(QString src);
    void InitContainControls();
    void DelControls();
    // From the layout's "script" member (may be null).
    void LoadScript(JsonNode *aJs, QObject *AOwner);
    void OnLuaException(const QString &Title, int Line, const QString &Msg, bool &Handled);
    // The script ran past its time limit and runs no more while this theme
    // stays loaded: one message names the theme, the function and where in
    // the script file it was stopped (message: the engine's report).
    void OnScriptRetired(const QString &function, const QString &message);
    // A script or theme problem, to the sink (or a message box without one).
    void print(const QString &aMsg);
    // Designer: forgets an object it deletes (every entry that holds it, by
    // identity, whatever name it was listed under) or every object of the
    // screen.
    void RemoveYObject(QObject *aCom);
    void ClearYObjList();
    // Designer: renames a theme object, data source or page. The name must
    // be an identifier (a letter of any script or "_", then letters, digits
    // or "_") that no other object, command target, data source or page of
    // the theme uses, without case; the lists then find the object under
    // its new name only. False, with the reason, when the name is refused.
    bool RenameYObject(QObject *aCom, const QString &aName, QString *error = nullptr);
    // The same checks for an object outside any loaded theme.
    static bool RenameUnlisted(QObject *aCom, const QString &aName, QString *error = nullptr);

    // Every problem line and every script message (designer: its log panel;
    // tests). Without it, a script message after the load is a message box
    // in the runtime.
    MessageSink messageSink;
    // The summary of a load's problems; without it the runtime shows it in a
    // message box once the load has returned, the designer shows nothing more.
    MessageSink summarySink;
    // Problems of the last load (and those reported since), in order.
    const QList<TThemeProblem> &LoadProblems() const { return m_problems; }
    // The designer's view of reading, closing and saving (not owned; null in
    // the runtime).
    void SetDesignerHooks(IThemeDesignerHooks *hooks) { m_hooks = hooks; }
    IThemeDesignerHooks *designerHooks() const { return m_hooks; }
    QStringList LoadMessages() const { return m_messages; }
    // Records one problem: the debug log, the message sink, the list. During
    // a load it waits for the summary; outside one the runtime shows it.
    void ReportProblem(const QString &file, const QString &object, const QString &text);
    // The text of the summary for the problems of the last load; empty when
    // there are none.
    QString LoadSummary() const;
    // How many problems the summary spells out.
    static constexpr int SummaryProblemCount = 3;
    void SetScriptTimeLimitMs(int ms) { m_scriptTimeLimitMs = ms; }
    // Off: the layout's script is neither read nor run (a picture of the
    // theme as laid out, made without running its code).
    void SetRunsScript(bool runs) { m_runsScript = runs; }
    int ScriptTimeLimitMs() const { return m_scriptTimeLimitMs; }

    // ---- the layout document (LayoutIO.cpp) ------------------------------
    void LoadJUI(const QString &aJUIFile, QObject *AOwner, vt::ui::Control *aParent);
    // One object entry (and its children) read below aParent, as the layout
    // reader does; in clone mode every name read is replaced by one not yet
    // taken. The new control, or null when the entry was left out.
    vt::ui::Control *LoadYObjectEntry(JsonNode *aJs, vt::ui::Control *aParent, bool cloneMode);
    // One data-source entry read as the layout reader does (the designer's
    // component box); the new source, or null when the entry was left out.
    TvtDataSource *LoadDataSourceEntry(JsonNode *aJs);
    // Writes theme.vnt and the current layout file (and the designer's
    // script); false with the reason, writing nothing, when the layout file
    // was not read whole or a file is a link (MayWriteInThemeFolder).
    bool SaveTheme(QString *error = nullptr);
    // The layout document of the scene as it stands (what SaveTheme writes).
    std::unique_ptr<JsonNode> BuildLayoutDocument() const;
    void SaveYObject(QObject *aCom, JsonNode *aParentArray) const;
    // An entry of the layout that made nothing (unknown kind, no name, a
    // name refused...): kept as read and written back in its place by a
    // save. aContainer: the page or control it would have gone into.
    void KeepUnmadeEntry(JsonNode *aJs, QObject *aContainer);

    // ---- host (ThemeHost.cpp) --------------------------------------------
    // IYCMDIntf
    bool DoDelayCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms, float aDelay) override;
    bool DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override;
    QString GetCmdList() override;
    QString GetPropList() override;
    bool IsAnimationCmd(const QString &s) override;
    QObject *GetObject() override;
    // IYAppIntf
    QString GetLang(const QString &s) override;
    QString GetRootPath() override;
    QString GetAppPath() override;
    QString GetCachePath() override;
    QString FullPath(const QString &fn) override;
    QString ShortPath(const QString &fn) override;
    int GetBatteryPercent() override;
    // IYDataSourceIntf
    QString GetLabel(const QString &k) override;
    void SetLabel(const QString &k, const QString &v) override;
    void ClearLabels(const QString &aPrefix) override;
    void LoadLabels(const QString &aPrefix, const QString &aFileName) override;
    void SaveLabels(const QString &aPrefix, const QString &aFileName) override;
    // IYLabelStoreIntf
    quint64 LabelsRevision() override { return m_labels.revision(); }
    quint64 FoldedLabelRevision(const QString &foldedKey) override { return m_labels.revisionFolded(foldedKey); }
    QString FoldedLabel(const QString &foldedKey, quint64 *revision = nullptr) override
    {
        return m_labels.valueFolded(foldedKey, revision);
    }
    void SetFoldedLabel(const QString &foldedKey, const QString &v) override { m_labels.setFolded(foldedKey, v); }
    // IYContainerIntf
    bool GetIsEditMode() override { return FIsEditMode; }
    float GetWinScale() override { return WinScale; }
    void DoAction(QObject *Sender, const QString &aActionName) override;
    void DoAction(QObject *Sender, vt::scene::TYAction *action);
    void Call(const QString &MethodName, QObject *Sender) override;
    vt::scene::IYCMDIntf *GetCmdIntfObj(const QString &aname) override;
    QObject *GetDSbyName(const QString &aname) override;
    // Takes a theme object out of every list of the theme, the delayed
    // commands aimed at it and the bindings, so it can go safely.
    void UnlinkObject(QObject *obj) override;
    bool IsNameTaken(const QString &name, const QObject *except) const override;

    // ---- state -----------------------------------------------------------
    QObject *ActivePage() const;
    void SetActivePage(QObject *page);
    QString CurThemeName() const { return curThemeName; }
    float winScale() const { return WinScale; }
    int themeScreenWidth() const { return ThemeScreenWidth; }
    vt::ui::Control *rootControl() const;
    vt::scene::TvtWallpaperImage *wallpaper() const;
    vt::scene::TvtViewPager *pager() const;
    vt::lua::TLua *lua() const;
    // Objects and data sources by lower-cased name.
    QObject *FindObject(const QString &name) const;
    QList<QObject *> Objects() const;
    QList<TvtDataSource *> DataSources() const;
    const std::vector<std::unique_ptr<vt::scene::TYAction>> &actions() const { return Actions; }
    // The designer adds, renames and removes the theme's actions.
    std::vector<std::unique_ptr<vt::scene::TYAction>> &editableActions() { return Actions; }
    const vt::scene::TLabelStore &labels() const { return m_labels; }
    // Delayed commands of the theme wait on this queue (null: the process one).
    void SetDelayQueue(QObject *queue) { m_delayQueue = queue; }

    QStringList Events{QStringLiteral("OnLoad"), QStringLiteral("OnBeforeLoad")};
    QString FOnLoad;
    QString FOnBeforeLoad;

private:
    void report(const QString &file, const QString &problem) { ReportProblem(file, QString(), problem); }
    void showLoadSummary();
    // A name for an object or source whose own cannot be used: its type,
    // "_" and the first number no object of the theme has, so every such
    // object keeps its own settings section.
    QString uniqueObjectName(const QString &type) const;
    // LayoutIO helpers
    void LoadDataSources(JsonNode *aJs, QObject *AOwner);
    void LoadDataSourceItem(JsonNode *aJs, QObject *AOwner);
    void LoadPages(JsonNode *aJs, QObject *AOwner, vt::ui::Control *aParent);
    // The designer's node of the page or the parent object goes along, so
    // that each object's node is made under it at once.
    void LoadPage(JsonNode *aJs, QObject *AOwner, vt::ui::Control *aParent, IThemeDesignerNode *aParentNode);
    vt::ui::Control *LoadYObject(JsonNode *aJs, QObject *AOwner, vt::ui::Control *aParent, int depth,
                                 bool cloneMode, IThemeDesignerNode *aParentNode);
    bool SaveScriptText(const QString &file, const QString &text, QString *error) const;
    void LoadActions(JsonNode *nd, QObject *AOwner);
    void LoadSettings(JsonNode *aJs, QObject *AOwner);
    void LoadAttr(JsonNode *nd);
    void SaveAttr(JsonNode *nd) const;
    void SaveActions(JsonNode *nd) const;
    void SaveYObjectAt(QObject *aCom, JsonNode *aParentArray, int depth) const;
    // Writing back onto what was read
    std::unique_ptr<JsonNode> writerView(QObject *obj) const;
    void rememberLoadedViews();
    std::unique_ptr<JsonNode> buildFromSource(const JsonNode &source) const;
    std::unique_ptr<JsonNode> writePages(const JsonNode *oldPages) const;
    std::unique_ptr<JsonNode> writeDataSources(const JsonNode *oldSources) const;
    void writeChildren(vt::ui::Control *host, JsonNode &out, int depth) const;
    static void replaceMember(JsonNode &parent, std::unique_ptr<JsonNode> member);
    // Takes the children out of an entry: where they were, and whether as named members.
    static void takeControls(JsonNode &entry, int &controlsAt, bool &named);
    static void dropDefaults(JsonNode &entry, const std::function<void(JsonNode &)> &write, QObject *obj);
    // Host helpers
    void changeTheme(const QString &themeName);
    QString labelCacheFile(const QString &aFileName) const;

    bool FIsEditMode = false;
    IThemeDesignerHooks *m_hooks = nullptr;
    QPointer<vt::lua::TLua> xlua;
    lua_State *L = nullptr;
    int scriptType = 0;
    vt::scene::TLabelStore m_labels;
    QPointer<QObject> FOwner;
    QPointer<vt::ui::Control> FRootControl;
    QString curThemeName;
    QPointer<vt::scene::TvtWallpaperImage> imgWp;
    QPointer<vt::scene::TvtViewPager> vp;
    // Weak: a name entry never keeps a freed object reachable.
    QMap<QString, QPointer<QObject>> YObjList;
    QMap<QString, QPointer<QObject>> YCmdList;
    QMap<QString, QPointer<TvtDataSource>> VtdsList;
    // Every data source the layout made, also those sharing a name: all of
    // them are freed with the theme.
    QList<QPointer<TvtDataSource>> m_ownedSources;
    int ThemeScreenWidth = 0;
    float WinScale = 1.0f;
    std::vector<std::unique_ptr<vt::scene::TYAction>> Actions;
    // The layout as read, for a save that keeps it (LayoutSource.h).
    TLayoutSource m_source;
    bool m_readingLayout = false;
    // theme.vnt as read and the information's view of it after reading.
    std::unique_ptr<JsonNode> m_infoSource;
    std::unique_ptr<JsonNode> m_infoBefore;
    QString m_layoutFile;
    // Why the layout read last was not read whole (no valid JSON, reading
    // stopped); empty when it was, or was missing.
    QString m_layoutNotWhole;
    QString m_infoFile;
    // The script file the layout names, as it names it ("script.lua"
    // unless it names another): the designer's script is saved back to it.
    QString m_scriptSrc;
    QStringList m_messages;
    QList<TThemeProblem> m_problems;
    int m_loadDepth = 0;
    quint64 m_loadSerial = 0; // one more for each load begun
    std::function<void()> m_sceneBuilt;
    int m_scriptTimeLimitMs = DefaultScriptTimeLimitMs;
    bool m_runsScript = true;
    QString m_scriptFile; // the script file of the loaded theme
    QPointer<QObject> m_delayQueue;
    void switchToPendingTheme();
    bool m_changeThemePending = false;
    QString m_pendingTheme;
};
