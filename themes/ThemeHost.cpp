// The loader as host of its theme's objects: actions by name, command
// targets, its own commands, labels with their cache files, paths and calls
// into the script.
#include "themes/ThemeLoader.h"

#include "datasources/DataSource.h"
#include "foundation/DebugLog.h"
#include "foundation/Lang.h"
#include "foundation/ModalWait.h"
#include "foundation/Paths.h"
#include "platform/os/AtomicFile.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtViewPager.h"
#include "scene/lua/LuaEngine.h"
#include "scene/lua/LuaObject.h"
#include "scene/lua/ThemeScript.h"
#include "scene/timers/DelayCmd.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace vt::scene;

// ---- IYCMDIntf ----------------------------------------------------------------

bool TThemeLoader::DoDelayCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms, float aDelay)
{
    if (aDelay <= 0)
        return DoCmd(Sender, aCmd, pms);
    AddDelayCmd(Sender, this, aCmd, pms, aDelay, this, nullptr,
                qobject_cast<TDelayCmdThread *>(m_delayQueue.data()));
    return true;
}

bool TThemeLoader::DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms)
{
    const QString cmd = aCmd.trimmed();
    if (cmd.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0) {
        const QString target = pms.value(QStringLiteral("target"));
        if (!target.isEmpty())
            Call(target, Sender);
    } else if (cmd.compare(QLatin1String("changeTheme"), Qt::CaseInsensitive) == 0) {
        changeTheme(pms.value(QStringLiteral("themeName")).trimmed());
    } else if (cmd.compare(QLatin1String("GoPage"), Qt::CaseInsensitive) == 0) {
        if (vp)
            vp->ScrollToPage(GetDicInt(&pms, QStringLiteral("pageIndex"), 0),
                             GetDicBool(&pms, QStringLiteral("animate"), true));
    }
    return true;
}

void TThemeLoader::changeTheme(const QString &themeName)
{
    if (themeName.isEmpty())
        return;
    // Only an installed theme whose information reads; checked before the
    // current theme goes, so a bad name leaves the running theme alone.
    if (!IsThemeFolderName(themeName)) {
        print(QStringLiteral("changeTheme: \"%1\" is no installed theme").arg(themeName));
        return;
    }
    TvtThemeInfo probe;
    QString error;
    if (!probe.Init(ThemeFileOf(themeName, QStringLiteral("theme.vnt")), &error)) {
        print(QStringLiteral("changeTheme: %1").arg(error));
        return;
    }
    // The command runs inside an object's event or a script call: the scene
    // and the script state must outlive it, so the switch waits for the
    // event loop.
    m_pendingTheme = themeName;
    if (m_changeThemePending)
        return;
    m_changeThemePending = true;
    QTimer::singleShot(0, this, &TThemeLoader::switchToPendingTheme);
}

void TThemeLoader::switchToPendingTheme()
{
    // Another load came first (the user's own choice, made while this one
    // waited): the theme that asked for the switch is gone.
    if (!m_changeThemePending)
        return;
    // Not while a script call or a wait (a message box, a move with wait)
    // is still under way: the turn of the event loop that runs this may be
    // that wait's own.
    if (vt::lua::TLua::ActiveCalls() > 0 || ModalWaitDepth() > 0) {
        QTimer::singleShot(50, this, &TThemeLoader::switchToPendingTheme);
        return;
    }
    m_changeThemePending = false;
    loadTheme(m_pendingTheme, FOwner, FRootControl, true, QString());
}

QString TThemeLoader::GetCmdList()
{
    return QStringLiteral("ChangeTheme\r\nGoPage");
}

QString TThemeLoader::GetPropList()
{
    return QString();
}

bool TThemeLoader::IsAnimationCmd(const QString &)
{
    return false;
}

QObject *TThemeLoader::GetObject()
{
    return this;
}

// ---- IYAppIntf ----------------------------------------------------------------

QString TThemeLoader::GetLang(const QString &s)
{
    return GetLangStr(s, QStringLiteral("Lang"), s);
}

QString TThemeLoader::GetRootPath()
{
    return CurThemePath();
}

QString TThemeLoader::GetAppPath()
{
    return AppPath();
}

QString TThemeLoader::GetCachePath()
{
    return CachePath();
}

QString TThemeLoader::FullPath(const QString &fn)
{
    if (fn.trimmed().isEmpty() || IsAbsoluteOrAddress(fn))
        return fn;
    const QString full = ThemePathOf(fn, CurThemePath());
    return QFileInfo::exists(full) ? full : fn;
}

QString TThemeLoader::ShortPath(const QString &fn)
{
    return MakeRelativePath(CurThemePath(), fn);
}

int TThemeLoader::GetBatteryPercent()
{
    return 0;
}

// ---- labels ---------------------------------------------------------------------

QString TThemeLoader::GetLabel(const QString &k)
{
    return m_labels.value(k);
}

void TThemeLoader::SetLabel(const QString &k, const QString &v)
{
    m_labels.set(k, v);
}

void TThemeLoader::ClearLabels(const QString &aPrefix)
{
    m_labels.clear(aPrefix);
}

QString TThemeLoader::labelCacheFile(const QString &aFileName) const
{
    // A base name only: a theme must not read or write files elsewhere.
    QString name = QFileInfo(QString(aFileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName().trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("lbs.~tmp");
    return CachePath() + name;
}

void TThemeLoader::LoadLabels(const QString &aPrefix, const QString &aFileName)
{
    QFile f(labelCacheFile(aFileName));
    if (f.open(QIODevice::ReadOnly))
        m_labels.load(f.readAll(), aPrefix);
}

void TThemeLoader::SaveLabels(const QString &aPrefix, const QString &aFileName)
{
    // A cache: a failed write keeps the previous labels and is only logged.
    QString error;
    if (!vt::os::WriteFileAtomic(labelCacheFile(aFileName), m_labels.save(aPrefix), &error))
        DebugLog(QStringLiteral("cannot save the labels: %1").arg(error));
}

// ---- IYContainerIntf ----------------------------------------------------------

void TThemeLoader::DoAction(QObject *Sender, const QString &aActionName)
{
    if (FIsEditMode || aActionName.trimmed().isEmpty())
        return;
    for (const auto &a : Actions)
        if (a->name.compare(aActionName, Qt::CaseInsensitive) == 0) {
            DoAction(Sender, a.get());
            return;
        }
}

void TThemeLoader::DoAction(QObject *Sender, TYAction *action)
{
    if (FIsEditMode || !action || !action->enabled)
        return;
    // A command may close the theme or free the sender (a script's "free"):
    // the action and the sender are checked before every command.
    const QPointer<TYAction> guard(action);
    const QPointer<QObject> sender(Sender);
    const bool hadSender = Sender != nullptr;
    const size_t n = action->commands.size();
    for (size_t i = 0; i < n && guard && i < action->commands.size(); ++i) {
        if (hadSender && !sender)
            return;
        TYCommand *c = action->commands[i].get();
        try {
            const QString key = c->cmd.trimmed();
            if (!c->enabled || key.isEmpty())
                continue;
            const float delay = c->getdic(QStringLiteral("delay"), 0.0f);
            const TCmdParams pms = ToCmdParams(c->params);
            if (key.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0) {
                DoDelayCmd(Sender, key, pms, delay);
                continue;
            }
            const QString target = c->target.trimmed();
            if (target.isEmpty() || target.compare(QLatin1String("global"), Qt::CaseInsensitive) == 0) {
                DoDelayCmd(this, key, pms, delay);
                continue;
            }
            if (target.compare(QLatin1String("sender"), Qt::CaseInsensitive) == 0 && Sender) {
                if (YObjectBase *yo = GetYObjectBase(Sender)) {
                    c->setTargetIntf(yo);
                    yo->DoDelayCmd(Sender, key, pms, delay);
                    continue;
                }
            }
            IYCMDIntf *ci = c->targetIntf();
            if (!ci) {
                ci = GetCmdIntfObj(c->target);
                c->setTargetIntf(ci);
            }
            if (ci)
                ci->DoDelayCmd(Sender, key, pms, delay);
        } catch (...) {
        }
    }
}

void TThemeLoader::Call(const QString &MethodName, QObject *Sender)
{
    if (FIsEditMode || MethodName.isEmpty() || scriptType != 0 || !xlua)
        return;
    try {
        vt::lua::TLua *engine = xlua.data();
        if (!engine->FunctionExists(MethodName))
            return;
        QVariantList args;
        args << vt::lua::GetLuaInstanceObject(Sender);
        vt::lua::ScriptDeadline guard(engine->LuaState(), m_scriptTimeLimitMs);
        engine->CallFunction(MethodName, args);
    } catch (...) {
    }
}

IYCMDIntf *TThemeLoader::GetCmdIntfObj(const QString &aname)
{
    if (aname.compare(QLatin1String("globel"), Qt::CaseInsensitive) == 0)
        return this;
    if (aname.trimmed().isEmpty() || YCmdList.isEmpty())
        return nullptr;
    return dynamic_cast<IYCMDIntf *>(YCmdList.value(aname.toLower()).data());
}

QObject *TThemeLoader::GetDSbyName(const QString &aname)
{
    if (aname.trimmed().isEmpty() || VtdsList.isEmpty())
        return nullptr;
    return VtdsList.value(aname.toLower()).data();
}

bool TThemeLoader::IsNameTaken(const QString &name, const QObject *except) const
{
    const QString wanted = name.trimmed();
    for (const QPointer<QObject> &o : YObjList)
        if (o && o != except && o->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    for (const auto &o : VtdsList)
        if (o && o != except && o->objectName().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TThemeLoader::UnlinkObject(QObject *obj)
{
    if (!obj)
        return;
    YObjectBase *yo = GetYObjectBase(obj);
    for (auto it = YObjList.begin(); it != YObjList.end();)
        it = it.value() == obj ? YObjList.erase(it) : std::next(it);
    for (auto it = YCmdList.begin(); it != YCmdList.end();)
        it = (it.value() == obj || (yo && it.value() == yo)) ? YCmdList.erase(it) : std::next(it);
    for (auto it = VtdsList.begin(); it != VtdsList.end();)
        it = it.value() == obj ? VtdsList.erase(it) : std::next(it);
    if (TDelayCmdThread *q = qobject_cast<TDelayCmdThread *>(m_delayQueue.data()))
        q->Purge(obj);
    if (TDelayCmdThread *q = TDelayCmdThread::Instance()) {
        q->Purge(obj);
        if (yo)
            q->Purge(yo);
    }
    if (yo)
        yo->ClearBindDs();
    if (auto *ds = qobject_cast<TvtDataSource *>(obj)) {
        // Objects bound to the source forget it now, not when it is deleted.
        for (QObject *o : Objects())
            if (IYBindingIntf *b = dynamic_cast<IYBindingIntf *>(GetYObjectBase(o)))
                b->RemoveBindDs(ds);
    }
}
