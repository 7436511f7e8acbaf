/*
 * Keeps named data sources that refresh on a timer, publish labels under their own name and tell
 * bound objects about new values. A refresh runs from BeginRefresh through UpdateLabels and
 * UpdateFinished to EndRefresh; the asynchronous variant puts a detached worker thread between the
 * first two and returns to the source's thread through a queued call. Handlers and bound objects
 * may delete the source at several points, so the steps watch a QPointer to it before touching
 * members again. Labels go to the owner's store or host if it has one, otherwise to a local map.
 * Settings are read before initialising ends, and only then may the timer start.
 */
#include "datasources/DataSource.h"

#include "datasources/SettingPageBase.h"
#include "datasources/SettingsDialog.h"
#include "foundation/IniStore.h"
#include "foundation/ModalWait.h"
#include "foundation/Lang.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <mutex>
#include <thread>

using namespace vt::scene;

namespace {

// Holds plain pointers in order of construction and owns none of them: the constructor adds a
// source and the destructor takes it out.
QList<TvtDataSource *> &registry()
{
    static QList<TvtDataSource *> sources;
    return sources;
}

} // namespace

// ---- construction -----------------------------------------------------------

TvtDataSource::TvtDataSource(QObject *AOwner)
    : QObject(nullptr), m_owner(AOwner), m_lastRefreshTime(QDateTime::currentDateTime())
{
    // The casts are made once here, and each may give null. The QObject parent stays null, so the
    // owner does not delete the source as a child.
    if (AOwner) {
        m_ia = dynamic_cast<IYAppIntf *>(AOwner);
        m_ids = dynamic_cast<IYDataSourceIntf *>(AOwner);
        m_labelStore = dynamic_cast<IYLabelStoreIntf *>(AOwner);
    }
    // The cached keys contain the source's name, so after a rename they would still address labels
    // under the old one.
    connect(this, &QObject::objectNameChanged, this, [this] { m_foldedKeys.clear(); });
    m_timer = new TYTimer(this);
    m_timer->SetInterval(1000);
    // A source refreshes what shows the time, or beside it: with the
    // clock's seconds, all sources in one wake-up.
    m_timer->SetKeepsToWallClock(true);
    m_timer->OnTimer = [this](TYTimer *) { DoOnTimer(); };
    registry().append(this);
}

// The freeing flag goes up first, so that a refresh asked for during the teardown returns at once.
// The binding list is emptied before the loop: an object that answers RemoveBindDs by calling
// RemoveBinding then finds nothing to remove, and the loop runs over its own copy.
TvtDataSource::~TvtDataSource()
{
    m_isFreeing = true;
    registry().removeOne(this);
    m_timer->SetEnabled(false);
    m_timer->OnTimer = nullptr;
    delete m_timer;
    m_timer = nullptr;

    // Each bound object forgets this source; the first that fails ends it.
    const QList<Binding> bound = std::exchange(m_bindList, {});
    for (const Binding &b : bound) {
        if (!b.alive())
            continue;
        try {
            b.intf->RemoveBindDs(this);
        } catch (...) {
            break;
        }
    }
    try {
        ClearLabels();
    } catch (...) {
    }
    m_labelMap.clear();
}

const QList<TvtDataSource *> &TvtDataSource::AllDataSources()
{
    return registry();
}

// Refuses an empty name, outer white space, control characters and the listed punctuation. "CPU
// load" passes, while "CPU.load" fails because the dot is what labelKey puts between source and
// label, and "=" is what splits a settings line.
bool TvtDataSource::IsUsableKeyName(const QString &name)
{
    if (name.isEmpty() || name.trimmed() != name)
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || QStringView(u".{}$[]=/\\").contains(c))
            return false;
    return true;
}

bool TvtDataSource::SetName(const QString &name)
{
    if (!vt::ui::Control::isValidName(name))
        return false;
    setObjectName(name);
    return true;
}

// Looser than SetName: a name that isValidName refuses is still taken if it can serve as part of a
// key. Such a source gets no local label file, see localLabelFile.
bool TvtDataSource::SetLayoutName(const QString &name)
{
    if (!vt::ui::Control::isValidName(name) && !IsUsableKeyName(name))
        return false;
    setObjectName(name);
    return true;
}

// The interface pointers are handed out only while m_owner is set; ia() follows the same rule.
IYDataSourceIntf *TvtDataSource::ids() const
{
    return m_owner ? m_ids : nullptr;
}

IYAppIntf *TvtDataSource::ia() const
{
    return m_owner ? m_ia : nullptr;
}

// ---- enabled, interval ------------------------------------------------------

bool TvtDataSource::Started() const
{
    return m_timer && m_timer->Enabled();
}

void TvtDataSource::SetStarted(bool v)
{
    if (m_timer)
        m_timer->SetEnabled(v);
}

bool TvtDataSource::GetEnabled() const
{
    return Started();
}

void TvtDataSource::SetEnabled(bool v)
{
    if (!m_timer)
        return;
    // While initialising, the timer stays off and the wish is only remembered; InitFinished
    // carries it out.
    if (m_isIniting) {
        m_timer->SetEnabled(false);
        m_enabledCache = v;
        return;
    }
    m_timer->SetEnabled(v);
}

// Gives the interval that was asked for, even while SlowDownTo makes the timer run slower.
qint64 TvtDataSource::Interval() const
{
    return m_timer ? m_interval : 1000;
}

void TvtDataSource::SetInterval(qint64 v)
{
    if (!m_timer)
        return;
    // 0 would refresh on every tick of the ticker: refused for the default.
    // Past the integer range the longest period the timer keeps is taken.
    if (v <= 0)
        v = DefaultInterval();
    v = std::min<qint64>(v, std::numeric_limits<int>::max());
    m_interval = v;
    // The slower of the two periods wins: an interval of 500 with a slowest tick of 2000 runs the
    // timer at 2000, yet m_interval stays 500, so lifting the limit brings the 500 back.
    m_timer->SetInterval(int(std::max<qint64>(v, m_slowestTick)));
}

// Sets a lower bound for the timer's period without changing the interval. Zero or a negative
// value lifts the bound.
void TvtDataSource::SlowDownTo(int ms)
{
    m_slowestTick = std::max(0, ms);
    if (m_timer)
        m_timer->SetInterval(int(std::max<qint64>(m_interval, m_slowestTick)));
}

// ---- life -------------------------------------------------------------------

void TvtDataSource::InitFinished()
{
    // The saved settings still land while initialising, so that an
    // "enabled=0" the user saved goes into the cache like the layout's
    // value instead of being switched back on below.
    if (!IsEditMode)
        LoadConfig();
    // The flag must fall after LoadConfig, because SetEnabled writes to the cache only while it is
    // up. A cached false needs no action here, the timer being off already.
    m_isIniting = false;
    if (m_enabledCache && m_timer)
        m_timer->SetEnabled(true);
}

void TvtDataSource::DoOnTimer()
{
    if (!m_isFreeing)
        Refresh();
}

void TvtDataSource::Refresh()
{
    // A forced request during a refresh stays marked and runs once this one
    // is over (EndRefresh), never inside it: an onDataUpdated action that
    // updates its own source would otherwise recurse without end.
    if (m_isFreeing || m_isRefreshing)
        return;
    // False means that the handler run before the update deleted this source, so no member may be
    // touched after it.
    if (BeginRefresh())
        CompleteRefresh();
}

// The forced mark is cleared before the handler runs, so a ForceRefresh made by the handler sets
// it anew and is served by EndRefresh. An exception from the handler does not stop the refresh.
bool TvtDataSource::BeginRefresh()
{
    m_isRefreshing = true;
    m_isForceRefresh = false;
    QPointer<TvtDataSource> self(this);
    try {
        if (OnBeforeDataUpdate)
            OnBeforeDataUpdate(this);
    } catch (...) {
    }
    return !self.isNull();
}

// Second half of a refresh, shared with the asynchronous source, which enters here once its result
// is in. EndRefresh has to be reached while the source lives, or m_isRefreshing would stay set and
// block later refreshes.
void TvtDataSource::CompleteRefresh()
{
    QPointer<TvtDataSource> self(this);
    try {
        UpdateLabels();
    } catch (...) {
    }
    if (!self)
        return;
    UpdateFinished();
    if (self)
        EndRefresh();
}

// The mark is set before the attempt. If the refresh starts, BeginRefresh clears it; if one is
// already running, Refresh returns at once and the mark waits for EndRefresh.
void TvtDataSource::ForceRefresh()
{
    m_isForceRefresh = true;
    Refresh();
}

void TvtDataSource::UpdateLabels()
{
    if (!m_isFreeing)
        TouchRefreshTime();
}

// The handler runs before the bound objects are told, and they are told even if it throws.
void TvtDataSource::UpdateFinished()
{
    QPointer<TvtDataSource> self(this);
    try {
        if (OnDataUpdated)
            OnDataUpdated(this);
    } catch (...) {
    }
    if (self)
        NotifyBindings();
}

// The repeat is queued so that the present call stack unwinds first. With this source as context,
// Qt drops the call if the source is destroyed before it is delivered.
void TvtDataSource::EndRefresh()
{
    m_isRefreshing = false;
    if (m_isForceRefresh)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again on delivery: a refresh begun in the meantime has cleared the mark
                // and served the request.
                if (m_isForceRefresh)
                    Refresh();
            },
            Qt::QueuedConnection);
}

// ---- settings ---------------------------------------------------------------

void TvtDataSource::LoadConfig()
{
    // The source's name is its section, so a source without a name has no saved settings. Each
    // non-empty line is applied as a property, so "interval=5000" sets the interval.
    const QString section = objectName().trimmed();
    if (section.isEmpty() || IsEditMode)
        return;
    const QStringList lines = ReadConfigSection(section).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        QString value = raw.trimmed();
        if (value.isEmpty())
            continue;
        QString name;
        SplitFirst(value, QStringLiteral("="), true, name);
        vt::ui::SetPropertyByPath(this, name, value);
    }
}

void TvtDataSource::SaveConfig()
{
    const QString section = objectName().trimmed();
    if (section.isEmpty() || IsEditMode)
        return;
    WriteConfigBool(section, QStringLiteral("enabled"), GetEnabled());
    // The cast loses nothing, since SetInterval caps the value at the int maximum. The interval
    // asked for is saved, not one slowed by SlowDownTo.
    WriteConfigInt(section, QStringLiteral("interval"), int(Interval()), 1000);
}

// The base has no page, which makes ShowSetting return without opening a dialog.
TFmSettingPageBase *TvtDataSource::InitSettingPage()
{
    return nullptr;
}

void TvtDataSource::ShowSetting()
{
    TFmSettingPageBase *page = InitSettingPage();
    if (!page)
        return;
    TFrmDsShowSetting dialog;
    dialog.InitFramePage(page);
    // A theme closed while the dialog is open takes the source along: the
    // dialog goes too, and nothing here is touched afterwards.
    connect(this, &QObject::destroyed, &dialog, &QDialog::reject);
    // Opened by the theme's action, which goes on after it: a wait of the
    // theme's (see ModalWait.h).
    const ModalWaitScope wait;
    dialog.exec();
}

// The overload follows the type of the default. A plain string literal would choose the bool one,
// as C++ prefers the built-in pointer conversion to the one that builds a QString, so pass a
// QString.
QString TvtDataSource::getcfg(const QString &Ident, const QString &Default) const
{
    return ReadConfigStr(objectName(), Ident, Default);
}

int TvtDataSource::getcfg(const QString &Ident, int Default) const
{
    return ReadConfigInt(objectName(), Ident, Default);
}

bool TvtDataSource::getcfg(const QString &Ident, bool Default) const
{
    return ReadConfigBool(objectName(), Ident, Default);
}

float TvtDataSource::getcfg(const QString &Ident, float Default) const
{
    return ReadConfigFloat(objectName(), Ident, Default);
}

void TvtDataSource::setcfg(const QString &Ident, const QString &Value, const QString &Default)
{
    WriteConfigStr(objectName(), Ident, Value, Default);
}

void TvtDataSource::setcfg(const QString &Ident, int Value, int Default)
{
    WriteConfigInt(objectName(), Ident, Value, Default);
}

void TvtDataSource::setcfg(const QString &Ident, bool Value)
{
    WriteConfigBool(objectName(), Ident, Value);
}

void TvtDataSource::setcfg(const QString &Ident, float Value, float Default)
{
    WriteConfigFloat(objectName(), Ident, Value, Default);
}

// ---- commands ---------------------------------------------------------------

bool TvtDataSource::Cmd(const QString &aCmd, const TCmdParams &)
{
    return Cmd(aCmd);
}

// The result tells whether the command is known, not whether it took effect: "Start" while
// initialising is only remembered and still gives true.
bool TvtDataSource::Cmd(const QString &aCmd)
{
    if (SameTextTrim(aCmd, QStringLiteral("Start")))
        SetEnabled(true);
    else if (SameTextTrim(aCmd, QStringLiteral("Stop")))
        SetEnabled(false);
    else if (SameTextTrim(aCmd, QStringLiteral("UpdateData")))
        ForceRefresh();
    else if (SameTextTrim(aCmd, QStringLiteral("ShowSetting")))
        ShowSetting();
    else
        return false;
    return true;
}

// ---- labels -----------------------------------------------------------------

QString TvtDataSource::labelKey(const QString &k) const
{
    // Source "CPU" and label "load" give "CPU.load". An empty label gives the prefix "CPU.", which
    // the clearing, loading and saving of labels hand to the host.
    return objectName() + QLatin1Char('.') + k;
}

// Saves building and folding the key on each access. The reference points into the cache, so use
// it before the next call, which may insert or empty it.
const QString &TvtDataSource::foldedLabelKey(const QString &k)
{
    // Bounded for a kind whose label names are made up as it goes.
    constexpr qsizetype MaxKeptKeys = 512;
    if (const auto it = m_foldedKeys.constFind(k); it != m_foldedKeys.cend())
        return *it;
    // With 512 keys kept, the next new one empties the cache and starts it over; only the saved
    // work is lost, as keys can be rebuilt.
    if (m_foldedKeys.size() >= MaxKeptKeys)
        m_foldedKeys.clear();
    return *m_foldedKeys.insert(k, FoldLabelKey(labelKey(k)));
}

// Asks the label store first, then the host, then the local map. SetLabel must keep the same
// order, or a label would be written in one place and read from another. In the local map, names
// that differ only in ASCII case are one label, and an unknown one gives an empty string.
QString TvtDataSource::GetLabel(const QString &k)
{
    if (IYLabelStoreIntf *store = labelStore())
        return store->FoldedLabel(foldedLabelKey(k));
    if (IYDataSourceIntf *host = ids())
        return host->GetLabel(labelKey(k));
    return m_labelMap.value(AsciiLower(k));
}

void TvtDataSource::SetLabel(const QString &k, const QString &v)
{
    if (IYLabelStoreIntf *store = labelStore())
        store->SetFoldedLabel(foldedLabelKey(k), v);
    else if (IYDataSourceIntf *host = ids())
        host->SetLabel(labelKey(k), v);
    else
        m_labelMap.insert(AsciiLower(k), v);
}

// The argument is ignored: the labels of this source are cleared as a whole. Exceptions end here,
// so callers go on.
void TvtDataSource::ClearLabels(const QString &)
{
    try {
        if (IYDataSourceIntf *host = ids())
            host->ClearLabels(labelKey(QString()));
        else
            m_labelMap.clear();
    } catch (...) {
    }
}

QString TvtDataSource::localLabelFile() const
{
    // The name becomes a file name: only an identifier may.
    const QString cache = GetCachePath();
    const QString name = objectName();
    if (cache.isEmpty() || name.isEmpty() || !vt::ui::Control::isValidName(name))
        return QString();
    return QDir(cache).filePath(name + QStringLiteral(".~tmp"));
}

// The file name counts only with a host; without one the file is chosen by localLabelFile. If that
// file is missing, the labels in memory stay as they are, since the map is cleared only after the
// check.
void TvtDataSource::LoadLabels(const QString &, const QString &aFileName)
{
    if (IYDataSourceIntf *host = ids()) {
        host->LoadLabels(labelKey(QString()), aFileName);
        return;
    }
    const QString file = localLabelFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    m_labelMap.clear();
    LoadKeyValueFile(m_labelMap, file, QString());
}

void TvtDataSource::SaveLabels(const QString &, const QString &aFileName)
{
    if (IYDataSourceIntf *host = ids()) {
        host->SaveLabels(labelKey(QString()), aFileName);
        return;
    }
    const QString file = localLabelFile();
    if (!file.isEmpty())
        SaveKeyValueFile(m_labelMap, file, QString());
}

// ---- bindings ---------------------------------------------------------------

void TvtDataSource::AddBindingObject(QObject *object)
{
    // A null object, or one without the binding interface, becomes null in the cast, and
    // AddBinding ignores it.
    AddBinding(dynamic_cast<IYBindingIntf *>(object));
}

void TvtDataSource::AddBinding(IYBindingIntf *binding)
{
    if (!binding || IsBound(binding))
        return;
    // The QObject behind the interface is kept beside it to tell whether the bound object still
    // lives. The last member records whether there was one at all, which a null anchor alone could
    // not show later.
    auto *anchor = dynamic_cast<QObject *>(binding);
    m_bindList.append({binding, anchor, anchor != nullptr});
}

void TvtDataSource::RemoveBindingObject(QObject *object)
{
    RemoveBinding(dynamic_cast<IYBindingIntf *>(object));
}

// The flag keeps NotifyBindings from running while the list changes. Entries are compared by
// address alone, so the binding itself is not called.
void TvtDataSource::RemoveBinding(IYBindingIntf *binding)
{
    m_isRemoveBinding = true;
    for (int i = 0; i < m_bindList.size(); ++i)
        if (m_bindList.at(i).intf == binding) {
            m_bindList.removeAt(i);
            break;
        }
    m_isRemoveBinding = false;
}

void TvtDataSource::dropDeadBindings()
{
    m_bindList.removeIf([](const Binding &b) { return !b.alive(); });
}

void TvtDataSource::NotifyBindings()
{
    if (m_isRemoveBinding)
        return;
    dropDeadBindings();
    QPointer<TvtDataSource> self(this);
    // The loop runs over a copy because an update may add or remove bindings. With A, B and C
    // bound, A unbinding B leads to B being skipped and C still being updated.
    const QList<Binding> bound = m_bindList;
    for (const Binding &b : bound) {
        // An earlier object's update may have unbound or freed this one.
        if (!b.alive() || !IsBound(b.intf))
            continue;
        try {
            b.intf->UpdateBindingValue(this);
        } catch (...) {
            // The first object that throws ends the round; those after it wait for the next
            // refresh.
            break;
        }
        if (!self)
            return;
    }
}

int TvtDataSource::BindingCount() const
{
    // Counts living objects only, as dead entries remain in the list until the next
    // NotifyBindings.
    int n = 0;
    for (const Binding &b : m_bindList)
        n += b.alive() ? 1 : 0;
    return n;
}

// A dead entry does not count, so a new object that happens to get the address of a freed one can
// still be bound.
bool TvtDataSource::IsBound(IYBindingIntf *binding) const
{
    for (const Binding &b : m_bindList)
        if (b.intf == binding && b.alive())
            return true;
    return false;
}

// ---- host -------------------------------------------------------------------

QString TvtDataSource::GetCachePath() const
{
    IYAppIntf *app = ia();
    return app ? app->GetCachePath() : QString();
}

bool TvtDataSource::isChineseLang() const
{
    return LangDisplayName() == QStringLiteral("简体中文");
}

// ---- asynchronous sources ---------------------------------------------------

// One fetch, shared by the source and its worker. The worker may outlive the
// source: it then only finds `source` null and drops its result.
struct TvtAsynDataSource::Pending
{
    // Guards the source pointer, which the worker reads and the source's destructor clears. The
    // cancel flag is atomic and needs no lock to be read.
    std::mutex mutex;
    TvtAsynDataSource *source = nullptr; // null once the source gave up waiting
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

TvtAsynDataSource::TvtAsynDataSource(QObject *AOwner) : TvtDataSource(AOwner)
{
}

// Does not wait for the fetch to end, only for the lock. The worker either has posted by then, and
// Qt drops that call with the source, or finds the pointer null. The lock is released before the
// reset, which may free the mutex along with the last reference.
TvtAsynDataSource::~TvtAsynDataSource()
{
    BeginFreeing();
    if (m_fetching) {
        std::lock_guard<std::mutex> lock(m_fetching->mutex);
        m_fetching->source = nullptr;
        m_fetching->cancelled->store(true);
    }
    m_fetching.reset();
}

// An empty function means there is nothing to fetch: start then completes the refresh with a null
// result.
TvtAsynDataSource::Fetch TvtAsynDataSource::DoGetData()
{
    return {};
}

void TvtAsynDataSource::TakeFetchResult(const QVariant &)
{
}

// The time is stamped even when a fetch is still running and no new one starts.
void TvtAsynDataSource::Refresh()
{
    if (IsFreeing())
        return;
    TouchRefreshTime();
    // Never two fetches at once; a forced request stays marked and runs once
    // the running fetch has completed.
    if (m_isRefreshing || !BeginRefresh())
        return;
    Fetch fetch;
    try {
        // Runs on the caller's thread; only the function it returns runs on the worker. If it
        // throws, the fetch stays empty and the refresh still completes, so m_isRefreshing does
        // not stay set.
        fetch = DoGetData();
    } catch (...) {
    }
    start(std::move(fetch));
}

void TvtAsynDataSource::start(Fetch fetch)
{
    auto pending = std::make_shared<Pending>();
    pending->source = this;
    m_fetching = pending;
    // Completion is queued here too, so handlers and bound objects run after Refresh has returned,
    // as they do with a real fetch.
    auto completeHere = [this, pending] {
        QMetaObject::invokeMethod(
            this, [this, pending] { DoGetFinished(pending, QVariant()); }, Qt::QueuedConnection);
    };
    if (!fetch) {
        completeHere();
        return;
    }
    try {
        // The thread holds the shared state and the function but not the source, because it is
        // detached and may run longer than the source lives.
        std::thread([pending, fetch = std::move(fetch)] {
            QVariant result;
            try {
                result = fetch(FetchContext(pending->cancelled));
            } catch (...) {
                result = QVariant();
            }
            // Under the lock the source cannot finish going away, so posting
            // to it is safe; once it is gone Qt drops what was posted.
            std::lock_guard<std::mutex> lock(pending->mutex);
            if (TvtAsynDataSource *source = pending->source)
                QMetaObject::invokeMethod(
                    source,
                    [pending, result] {
                        // The lock covers only the reading of the pointer, so the handlers and
                        // bound objects reached through DoGetFinished do not run with the mutex
                        // held.
                        TvtAsynDataSource *target = nullptr;
                        {
                            std::lock_guard<std::mutex> relock(pending->mutex);
                            target = pending->source;
                        }
                        if (target)
                            target->DoGetFinished(pending, result);
                    },
                    Qt::QueuedConnection);
        }).detach();
    } catch (...) {
        // If the thread cannot be started, the refresh still ends, with a null result.
        completeHere();
    }
}

void TvtAsynDataSource::DoGetFinished(const std::shared_ptr<Pending> &pending, const QVariant &result)
{
    // A completion that does not belong to the current fetch is dropped.
    if (pending != m_fetching)
        return;
    // Cleared before the result is taken, so the same fetch cannot complete twice, and a source
    // deleted by what follows has no fetch left to cancel. m_isRefreshing still bars a new fetch
    // until EndRefresh.
    m_fetching.reset();
    if (IsFreeing())
        return;
    QPointer<TvtAsynDataSource> self(this);
    try {
        TakeFetchResult(result);
    } catch (...) {
    }
    if (self)
        CompleteRefresh();
}

// ---- behaviour --------------------------------------------------------------

TvtDataSourceBehaviour::TvtDataSourceBehaviour(QObject *aOwner, QObject *aObj)
    : YDataSourceBase(aOwner, aObj), m_source(qobject_cast<TvtDataSource *>(aObj))
{
    // An object of another type leaves the behaviour without a source: nothing is hooked up, and
    // SourceCmd gives false.
    if (!m_source)
        return;
    // A new source of a kind starts at the kind's own interval, which its
    // saved layout leaves out.
    m_source->SetInterval(m_source->DefaultInterval());
    // The kind frees the behaviour before its source: a late event finds
    // the guard empty.
    QPointer<TvtDataSourceBehaviour> self(this);
    m_source->OnBeforeDataUpdate = [self](QObject *sender) {
        if (self)
            self->DoOnBeforeDataUpdate(sender);
    };
    m_source->OnDataUpdated = [self](QObject *sender) {
        if (self)
            self->DoOnDataUpdated(sender);
    };
}

TvtDataSourceBehaviour::~TvtDataSourceBehaviour()
{
    // Takes the handlers off again, so a source that outlives its behaviour refreshes without
    // calling them.
    if (m_source) {
        m_source->OnBeforeDataUpdate = nullptr;
        m_source->OnDataUpdated = nullptr;
    }
}

bool TvtDataSourceBehaviour::SourceCmd(const QString &aCmd, const TCmdParams &pms)
{
    return m_source && m_source->Cmd(aCmd, pms);
}
