#include "themes/ThemeLoader.h"

#include "datasources/DataSource.h"
#include "datasources/DataSourceKinds.h"
#include "foundation/DebugLog.h"
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/ScreenInfo.h"
#include "foundation/ThemeFonts.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/PictureCache.h"
#include "platform/ui/effects/EffectClasses.h"
#include "scene/Actions.h"
#include "scene/ControlCommands.h"
#include "scene/ScaleEffect.h"
#include "scene/KindRegistry.h"
#include "scene/controls/ControlClasses.h"
#include "scene/controls/VtViewPager.h"
#include "scene/kinds/SceneKinds.h"
#include "scene/kinds/WallpaperAttr.h"
#include "scene/lua/LuaObject.h"
#include "scene/lua/ThemeScript.h"
#include "scene/timers/DelayCmd.h"
#include "scene/timers/YTimer.h"
#include "platform/os/CodePage.h"
#include "themes/DesignerHooks.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <optional>

using namespace vt::scene;

bool RegisterThemeClasses()
{
    static const bool allKinds = [] {
        vt::ui::registerEffectClasses();
        RegisterSceneControls();
        RegisterControlCommands();
        RegisterScaleEffect();
        const bool scene = RegisterSceneKinds();
        const bool sources = RegisterDataSourceKinds();
        // A kind left out would skip every object of it without a word.
        if (!scene || !sources)
            DebugLog(vt::scene::KindRegistry::LastRefusal());
        return scene && sources;
    }();
    return allKinds;
}

namespace {

// Pauses the ticker and suspends the root's repaints for a scope.
class LoadBracket
{
public:
    explicit LoadBracket(vt::ui::Control *root) : m_root(root)
    {
        if (m_root)
            m_root->beginUpdate();
    }
    ~LoadBracket()
    {
        if (TAniThread *t = TAniThread::Instance())
            t->SetIsPause(false);
        if (m_root) {
            m_root->endUpdate();
            m_root->repaint();
        }
    }

private:
    QPointer<vt::ui::Control> m_root;
};

} // namespace

TThemeLoader::TThemeLoader(QObject *AOwner, const QString &AThemeName, vt::ui::Control *ARootControl,
                           bool aIsEditMode, int aThemeScreenWidth, int aThemeScreenHeight)
    : QObject(nullptr)
{
    Q_UNUSED(aThemeScreenHeight);
    RegisterThemeClasses();
    FIsEditMode = aIsEditMode;
    FOwner = AOwner;
    FRootControl = ARootControl;
    curThemeName = AThemeName;
    ThemeScreenWidth = aThemeScreenWidth > 0 ? aThemeScreenWidth : ScreenWidth();
    InitContainControls();
    setObjectName(QStringLiteral("Theme"));
}

TThemeLoader::~TThemeLoader()
{
    closeTheme();
    delete vp.data();
    delete imgWp.data();
}

vt::ui::Control *TThemeLoader::rootControl() const
{
    return FRootControl.data();
}
TvtWallpaperImage *TThemeLoader::wallpaper() const
{
    return imgWp.data();
}
TvtViewPager *TThemeLoader::pager() const
{
    return vp.data();
}
vt::lua::TLua *TThemeLoader::lua() const
{
    return xlua.data();
}

QObject *TThemeLoader::ActivePage() const
{
    return vp ? vp->ActivePageObject() : nullptr;
}

void TThemeLoader::SetActivePage(QObject *page)
{
    if (vp)
        if (auto *p = qobject_cast<TvtPage *>(page))
            vp->SetActivePage(p);
}

void TThemeLoader::InitContainControls()
{
    if (!imgWp) {
        imgWp = new TvtWallpaperImage(this);
        imgWp->setParentControl(FRootControl);
        imgWp->setName(QStringLiteral("layout"));
        imgWp->setAlign(vt::ui::AlignLayout::Client);
        imgWp->sendToBack();
        imgWp->setVisible(true);
        imgWp->setHitTest(false);
        imgWp->SetvAlign(TvtImage::TYImageAlign(0));
    }
    // The designer's grid only; the runtime never draws it.
    imgWp->Grid()->setKind(FIsEditMode && IsShowBgGrid ? vt::ui::BrushKind::Solid : vt::ui::BrushKind::None);
    if (!vp) {
        vp = new TvtViewPager(this);
        vp->setParentControl(FRootControl);
        vp->setName(QStringLiteral("pages"));
        vp->setAlign(vt::ui::AlignLayout::Client);
        vp->bringToFront();
        vp->setVisible(true);
    }
}

void TThemeLoader::DelControls()
{
    delete vp.data();
}

QString TThemeLoader::uniqueObjectName(const QString &type) const
{
    QString base;
    for (const QChar c : type)
        if (c.isLetterOrNumber() || c == u'_')
            base += c;
    if (!vt::ui::Control::isIdentifier(base))
        base = QStringLiteral("Object");
    for (int n = 1;; ++n) {
        const QString made = base + u'_' + QString::number(n);
        const QString key = made.toLower();
        if (!YObjList.contains(key) && !VtdsList.contains(key))
            return made;
    }
}

QString WithoutFilePrefix(const QString &message, const QString &file)
{
    const QString prefix = file + QStringLiteral(": ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

QString TThemeProblem::toText(const QString &folder) const
{
    QString where = file;
    if (!folder.isEmpty() && where.startsWith(folder))
        where = where.mid(folder.size());
    where = QDir::toNativeSeparators(where);
    QString line;
    if (!where.isEmpty())
        line = where + QStringLiteral(": ");
    if (!object.isEmpty())
        line += QStringLiteral("object \"%1\": ").arg(object);
    return line + text;
}

void TThemeLoader::ReportProblem(const QString &file, const QString &object, const QString &text)
{
    const TThemeProblem problem{file, object, text};
    m_problems << problem;
    const QString line = problem.toText();
    m_messages << line;
    DebugLog(line);
    if (messageSink)
        messageSink(line);
    else if (m_loadDepth == 0 && !FIsEditMode)
        ShowMsgBox(line, 1);
}

QString TThemeLoader::LoadSummary() const
{
    if (m_problems.isEmpty())
        return {};
    const int n = int(m_problems.size());
    QString text = n == 1 ? Lang(QStringLiteral("The theme \"%1\" has a problem:")).arg(curThemeName)
                          : Lang(QStringLiteral("The theme \"%1\" has %2 problems:")).arg(curThemeName, QString::number(n));
    // Paths inside the theme are shown relative to its folder.
    const QString folder = CurThemePath();
    for (int i = 0; i < n && i < SummaryProblemCount; ++i)
        text += QStringLiteral("\n- ") + m_problems.at(i).toText(folder);
    if (n > SummaryProblemCount)
        text += QStringLiteral("\n") + Lang(QStringLiteral("and %1 more.")).arg(n - SummaryProblemCount);
    const QString logFile = DebugLogFile();
    text += QStringLiteral("\n")
        + (logFile.isEmpty() ? Lang(QStringLiteral("Every problem is written to the debug log."))
                             : Lang(QStringLiteral("Every problem is written to the debug log, %1.")).arg(logFile));
    return text;
}

void TThemeLoader::showLoadSummary()
{
    const QString summary = LoadSummary();
    if (summary.isEmpty())
        return;
    if (summarySink) {
        summarySink(summary);
    } else if (!FIsEditMode) {
        // Once the load has returned: the box must not hold the theme's
        // window half built, nor run the event loop inside the load.
        QTimer::singleShot(0, QCoreApplication::instance(), [summary] { ShowMsgBox(summary, 1); });
    }
}

void TThemeLoader::print(const QString &aMsg)
{
    // A script error while the theme loads is one of the load's problems.
    if (m_loadDepth > 0) {
        ReportProblem(QString(), QString(), aMsg);
        return;
    }
    m_messages << aMsg;
    DebugLog(aMsg);
    if (messageSink)
        messageSink(aMsg);
    else
        ShowMsgBox(aMsg, 1);
}

void TThemeLoader::OnLuaException(const QString &Title, int Line, const QString &Msg, bool &Handled)
{
    print(QStringLiteral("Lua Script Error[line %1] %2: %3").arg(Line).arg(Title, Msg));
    Handled = true;
}

void TThemeLoader::OnScriptRetired(const QString &function, const QString &message)
{
    const QString seconds = QString::number(m_scriptTimeLimitMs / 1000.0);
    const QString text =
        function.isEmpty()
            ? Lang(QStringLiteral("The script of the theme \"%1\" was stopped: it ran longer than %2 seconds. It does "
                                  "not run again until the theme is loaded again."))
                  .arg(curThemeName, seconds)
            : Lang(QStringLiteral("The script of the theme \"%1\" was stopped: its function \"%2\" ran longer than %3 "
                                  "seconds. The script does not run again until the theme is loaded again."))
                  .arg(curThemeName, function, seconds);
    // Where it was stopped: the engine names the file, cut short when long.
    const int line = vt::lua::SplitLuaError(message).Line;
    const QString where = m_scriptFile.isEmpty() || line <= 0 ? m_scriptFile
                                                              : m_scriptFile + QLatin1Char(':') + QString::number(line);
    if (m_loadDepth > 0) {
        ReportProblem(where, QString(), text);
        return;
    }
    const QString said = TThemeProblem{where, QString(), text}.toText(CurThemePath());
    m_messages << said;
    DebugLog(said);
    if (messageSink)
        messageSink(said);
    else if (!FIsEditMode)
        // Once the stopped call has returned: a box open under it would keep
        // the engine busy, and commands waiting for it, until it is closed.
        QTimer::singleShot(0, QCoreApplication::instance(), [said] { ShowMsgBox(said, 1); });
}

void TThemeLoader::loadTheme(const QString &AThemeName, QObject *AOwner, vt::ui::Control *ARootControl,
                             bool aIsNeedLoadWall, const QString &aLayoutFileName)
{
    if (TAniThread *t = TAniThread::Instance())
        t->SetIsPause(true);
    try {
        closeTheme();
    } catch (...) {
    }
    if (AOwner)
        FOwner = AOwner;
    if (ARootControl)
        FRootControl = ARootControl;
    m_messages.clear();
    m_problems.clear();
    // Problems wait for one summary at the end, also those of the load
    // actions and the script.
    struct LoadDepth {
        int &depth;
        explicit LoadDepth(int &d) : depth(d) { ++depth; }
        ~LoadDepth() { --depth; }
    };
    std::optional<LoadDepth> loading(std::in_place, m_loadDepth);
    // A file of the theme that the read gate refuses is one of the load's
    // problems (told once per load).
    struct HearRefusals {
        ThemeReadListener before;
        explicit HearRefusals(TThemeLoader *self)
            : before(SetThemeReadListener([self](const QString &line) {
                  for (const TThemeProblem &p : std::as_const(self->m_problems))
                      if (p.text == line)
                          return;
                  self->ReportProblem(QString(), QString(), line);
              }))
        {
        }
        ~HearRefusals() { SetThemeReadListener(std::move(before)); }
    };
    std::optional<HearRefusals> hearing(std::in_place, this);
    const quint64 load = ++m_loadSerial;
    bool built = false;
    {
        LoadBracket bracket(FRootControl);
        ThemeName = AThemeName;
        curThemeName = AThemeName;
        SetCurThemeFolder(AThemeName);
        SetBasePath(CurThemePath());
        InitContainControls();
        // A theme folder is a real folder directly under Themes: a link there
        // would bring in, and run the script of, a folder from anywhere.
        const QString folder = QDir::cleanPath(CurThemePath());
        if (QFileInfo(folder).isSymLink()) {
            ReportProblem(folder, QString(),
                          QStringLiteral("the theme folder is a link to \"%1\", not a folder of its own; the theme "
                                         "is not loaded")
                              .arg(QFileInfo(folder).symLinkTarget()));
            if (TAniThread *t = TAniThread::Instance())
                t->SetIsPause(false);
        } else {
            InitThemeInfo();
            vp->SetIsPageScroll(CurThemeInfo().pageScroll);
            if (aIsNeedLoadWall)
                loadWallpaper(QString());
            if (!FIsEditMode)
                OpenConfigIni(CurThemeFile(QStringLiteral("config.ini")));
            LoadFolderFonts(CurThemeFile(QStringLiteral("Fonts")), true);
            if (m_hooks)
                m_hooks->WallpaperReady(imgWp);
            LoadThemeLayout(this, FRootControl, aLayoutFileName);
            if (FIsEditMode && vp) {
                // The canvas selects the objects, not the pages under them.
                vp->setHitTest(false);
                if (vp->Bg())
                    vp->Bg()->setHitTest(false);
            }
            if (TAniThread *t = TAniThread::Instance())
                t->SetIsPause(false);
            built = true;
        }
    }
    // The load actions run on the scene as it is drawn: one that waits (a
    // move with wait) animates on the screen rather than inside the load's
    // update bracket, with the window shown first.
    if (built) {
        if (m_sceneBuilt)
            m_sceneBuilt();
        if (!FIsEditMode) {
            // A load action may free objects: walk weak references.
            const QList<QPointer<QObject>> objects = YObjList.values();
            for (const QPointer<QObject> &o : objects) {
                // A wait inside an action may have outlived this load.
                if (load != m_loadSerial)
                    break;
                if (o)
                    if (YObjectBase *yo = GetYObjectBase(o))
                        yo->DoAction(yo->GetOnLoad());
            }
        }
        if (load == m_loadSerial && !FOnBeforeLoad.isEmpty())
            DoAction(this, FOnBeforeLoad);
    }
    // The settings file's theme is the one Vantora shows the user: a theme
    // opened for editing is not it (Back after Preview brings that one back).
    if (!FIsEditMode)
        WriteSettingStr(QString::fromLatin1(RootSection), QStringLiteral("ThemeName"), curThemeName, QString(), true);
    if (load == m_loadSerial && !FOnLoad.isEmpty())
        DoAction(this, FOnLoad);
    hearing.reset();
    loading.reset();
    showLoadSummary();
}

void TThemeLoader::closeTheme()
{
    // What a load still had to run after a wait is not run on what comes
    // next, nor a switch the closed theme asked for.
    ++m_loadSerial;
    m_changeThemePending = false;
    if (TDelayCmdThread *q = TDelayCmdThread::Instance())
        q->Purge(this);
    if (xlua) {
        try {
            vt::lua::TLua *engine = xlua.data();
            xlua.clear();
            L = nullptr;
            delete engine;
            vt::lua::ClearThemeScriptClasses();
        } catch (...) {
        }
    }
    Actions.clear();
    // Every source the layout made, including those whose names were taken
    // by a later one.
    const QList<QPointer<TvtDataSource>> sources = m_ownedSources;
    m_ownedSources.clear();
    VtdsList.clear();
    for (const QPointer<TvtDataSource> &ds : sources)
        delete ds.data();
    YObjList.clear();
    YCmdList.clear();
    DelControls();
    // The decoded pictures cap holds per theme: what no object shows goes.
    vt::ui::PictureCache::instance().trim();
    m_source.clear(IsDesignerBuild());
    m_labels.clear();
    RemovePrivateFonts();
    if (m_hooks)
        m_hooks->ThemeClosed();
}

void TThemeLoader::InitThemeInfo()
{
    // Themes made on Windows may spell it "Theme.vnt"; a save writes back there.
    const QString file = CurThemeFile(QStringLiteral("theme.vnt"));
    m_infoFile = file;
    QString error;
    m_infoSource.reset();
    if (!CurThemeInfo().Init(file, &error) && !error.isEmpty())
        report(file, WithoutFilePrefix(error, file));
    // As read, so that a save keeps what this build does not know.
    if (const QString gated = ThemeFileToRead(ThemeRead::ThemeInfo, file, CurThemePath()); !gated.isEmpty())
        if (auto doc = JsonNode::loadFile(gated); doc && doc->isObject())
            m_infoSource = std::move(doc);
    m_infoBefore = std::make_unique<JsonNode>(JsonNode::Kind::Object);
    CurThemeInfo().SaveAttr(*m_infoBefore);
}

void TThemeLoader::loadWallpaper(QString src)
{
    const QString layout = ThemeFileToRead(ThemeRead::Layout, QStringLiteral("layout.jui"), CurThemePath());
    if (src.isEmpty() && !layout.isEmpty()) {
        if (auto doc = JsonNode::loadFile(layout))
            if (JsonNode *n = doc->findPath(QStringLiteral("layout.src")))
                src = n->toText();
    }
    // The picture itself passes the gate in SetSrc.
    src = FullPath(src);
    if (!src.isEmpty() && imgWp)
        imgWp->SetSrc(src);
}

void TThemeLoader::LoadThemeLayout(QObject *AOwner, vt::ui::Control *aParent, const QString &aLayoutFileName)
{
    TvtThemeInfo &info = CurThemeInfo();
    WinScale = 1.0f;
    // The information's width is never below 1 (it falls back to its
    // default), so the scale cannot divide by zero.
    if (!FIsEditMode && info.defWidth > 0)
        WinScale = float(ThemeScreenWidth) / float(info.defWidth);
    LoadSubLayoutList(CurThemePath());
    if (!aLayoutFileName.isEmpty()) {
        info.curRatio = info.defRatio;
        info.curHeight = info.defHeight;
        info.curStrRatio = info.strRatio;
        CurLayoutFileName = aLayoutFileName;
        TSubLayoutInfo sub;
        ParseSubLayoutFileName(aLayoutFileName, sub, CurThemePath());
        if (!sub.fileName.isEmpty() && sub.h > 0) {
            info.curRatio = float(sub.w) / float(sub.h);
            info.curHeight = qRound(double(info.defWidth) / double(info.curRatio));
            info.curStrRatio = QStringLiteral("%1:%2").arg(sub.w).arg(sub.h);
        }
    } else if (!FIsEditMode) {
        TSubLayoutInfo best;
        const float screenRatio = ScreenHeight() > 0 ? float(ScreenWidth()) / float(ScreenHeight()) : info.defRatio;
        GetBestSubLayout(best, info.defRatio, screenRatio);
        info.curRatio = best.ratio > 0 ? best.ratio : info.defRatio;
        info.curStrRatio = best.strRatio;
        CurLayoutFileName = best.fileName.isEmpty() ? QStringLiteral("layout.jui") : best.fileName;
    } else {
        CurLayoutFileName = QStringLiteral("layout.jui");
    }
    // The file as it is spelt on disk ("Layout.jui" from Windows), so that a
    // save writes back to the file that was read.
    CurLayoutFile = CurThemeFile(CurLayoutFileName);
    CurLayoutFileName = QFileInfo(CurLayoutFile).fileName();
    LoadJUI(CurLayoutFile, AOwner, aParent);
}

void TThemeLoader::LoadScript(JsonNode *aJs, QObject *AOwner)
{
    Q_UNUSED(AOwner);
    try {
        QString type = QStringLiteral("text/lua");
        QString src = QStringLiteral("script.lua");
        if (aJs && aJs->isObject()) {
            if (JsonNode *t = aJs->find(QStringLiteral("type")))
                type = t->toText();
            if (JsonNode *s = aJs->find(QStringLiteral("src")))
                src = s->toText();
        }
        m_scriptSrc = src;
        if (!m_runsScript)
            return;
        // A downloaded layout must not run a script from elsewhere.
        const QString file = ThemeFileToRead(ThemeRead::Script, src, CurThemePath());
        if (file.isEmpty())
            return;
        if (m_hooks) {
            // The designer edits the text before the script runs.
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                m_hooks->ScriptRead(DecodeTextBytes(f.readAll()).text);
        }
        if (type.contains(QLatin1String("lua"))) {
            scriptType = 0;
            auto handler = [self = QPointer<TThemeLoader>(this)](const QString &title, int line, const QString &msg,
                                                                  bool &handled) {
                if (self)
                    self->OnLuaException(title, line, msg, handled);
            };
            m_scriptFile = file;
            auto retired = [self = QPointer<TThemeLoader>(this)](const QString &function, const QString &message) {
                if (self)
                    self->OnScriptRetired(function, message);
            };
            if (vt::lua::TLua *engine =
                    vt::lua::CreateThemeLua(file, this, handler, CurThemePath(), m_scriptTimeLimitMs, retired)) {
                xlua = engine;
                L = engine->LuaState();
            }
        } else if (type.contains(QLatin1String("javascript")) || type.contains(QLatin1String("pascalscript"))
                   || type.contains(QLatin1String("vbscript"))) {
            scriptType = 1;
        }
    } catch (...) {
    }
}

void TThemeLoader::RemoveYObject(QObject *aCom)
{
    if (!aCom)
        return;
    // By identity: after a rename the key is not the object's name, and a
    // stale entry would hand out a freed object.
    const YObjectBase *yo = GetYObjectBase(aCom);
    for (auto it = YObjList.begin(); it != YObjList.end();)
        it = it.value() == aCom ? YObjList.erase(it) : std::next(it);
    for (auto it = YCmdList.begin(); it != YCmdList.end();)
        it = (it.value() == aCom || (yo && it.value() == yo)) ? YCmdList.erase(it) : std::next(it);
    for (auto it = VtdsList.begin(); it != VtdsList.end();)
        it = it.value() == aCom ? VtdsList.erase(it) : std::next(it);
}

namespace {

bool applyName(QObject *aCom, const QString &aName)
{
    if (auto *c = qobject_cast<vt::ui::Control *>(aCom))
        return c->setName(aName);
    if (auto *ds = qobject_cast<TvtDataSource *>(aCom))
        return ds->SetName(aName);
    return false;
}

bool checkName(const QString &aName, QString *error)
{
    if (aName.isEmpty() || !vt::ui::Control::isValidName(aName)) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a valid name: a name starts with a letter or \"_\" and holds "
                                    "only letters, digits and \"_\".")
                         .arg(aName);
        return false;
    }
    return true;
}

// Another page of the pager holding aCom already has the name.
bool pageNameTaken(QObject *aCom, const QString &aName)
{
    auto *page = qobject_cast<TvtPage *>(aCom);
    vt::ui::Control *pager = page ? page->parentControl() : nullptr;
    while (pager && !qobject_cast<TvtViewPager *>(pager))
        pager = pager->parentControl();
    auto *vp = qobject_cast<TvtViewPager *>(pager);
    if (!vp)
        return false;
    for (TvtPage *p : vp->Pages())
        if (p != page && p->name().compare(aName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString takenMessage(const QString &aName)
{
    return QStringLiteral("The name \"%1\" is already used in this theme.").arg(aName);
}

} // namespace

bool TThemeLoader::RenameUnlisted(QObject *aCom, const QString &aName, QString *error)
{
    if (!aCom || !checkName(aName, error))
        return false;
    if (pageNameTaken(aCom, aName)) {
        if (error)
            *error = takenMessage(aName);
        return false;
    }
    if (!applyName(aCom, aName)) {
        if (error)
            *error = QStringLiteral("This object cannot be renamed.");
        return false;
    }
    return true;
}

bool TThemeLoader::RenameYObject(QObject *aCom, const QString &aName, QString *error)
{
    if (!aCom || !checkName(aName, error))
        return false;
    YObjectBase *yo = GetYObjectBase(aCom);
    const QString key = aName.toLower();
    auto takenBy = [&](const QObject *o) { return o && o != aCom && o != yo; };
    if (takenBy(YObjList.value(key).data()) || takenBy(YCmdList.value(key).data()) ||
        takenBy(VtdsList.value(key).data()) || pageNameTaken(aCom, aName)) {
        if (error)
            *error = takenMessage(aName);
        return false;
    }
    // Where the object is listed now, by identity.
    bool inObjects = false, inCommands = false, inSources = false;
    for (const QPointer<QObject> &o : YObjList)
        inObjects = inObjects || o == aCom;
    for (const QPointer<QObject> &o : YCmdList)
        inCommands = inCommands || (o && (o == aCom || o == yo));
    for (const QPointer<TvtDataSource> &o : VtdsList)
        inSources = inSources || o == aCom;
    if (!applyName(aCom, aName)) {
        if (error)
            *error = QStringLiteral("This object cannot be renamed.");
        return false;
    }
    RemoveYObject(aCom);
    if (inObjects)
        YObjList.insert(key, aCom);
    if (inCommands)
        YCmdList.insert(key, yo ? static_cast<QObject *>(yo) : aCom);
    if (auto *ds = qobject_cast<TvtDataSource *>(aCom); ds && inSources)
        VtdsList.insert(key, ds);
    return true;
}

void TThemeLoader::ClearYObjList()
{
    YObjList.clear();
    YCmdList.clear();
}

QObject *TThemeLoader::FindObject(const QString &name) const
{
    return YObjList.value(name.toLower()).data();
}

QList<QObject *> TThemeLoader::Objects() const
{
    QList<QObject *> out;
    for (const QPointer<QObject> &o : YObjList)
        if (o)
            out << o.data();
    return out;
}

QList<TvtDataSource *> TThemeLoader::DataSources() const
{
    QList<TvtDataSource *> out;
    for (const QPointer<TvtDataSource> &d : m_ownedSources)
        if (d)
            out << d.data();
    return out;
}
