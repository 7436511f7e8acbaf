#pragma once
// The base of every data source: a non-visual theme object that produces
// named text values (its labels) and tells the objects bound to it when they
// changed.
//
// A source refreshes on its own light timer (off until InitFinished, 1000 ms
// unless the kind says otherwise). Labels go to the host's label store under
// "<source name>.<label>" when the owner given at construction offers one
// (IYDataSourceIntf), else into the source's own map (keys without case).
// Bound objects (IYBindingIntf) are told after every refresh, in the order
// they bound. The commands "Start", "Stop", "UpdateData" and "ShowSetting"
// (trimmed, without case) switch the timer, force a refresh and open the
// settings page. User settings live in the theme's config.ini, in the
// section named after the source.
//
// The owner is only where the host interfaces come from; whoever creates a
// source frees it (the theme loader). Everything here belongs to the
// user-interface thread; TvtAsynDataSource runs only its fetch elsewhere.
//
// Kinds override UpdateLabels (calling the base first), and Cmd(aCmd) for
// commands of their own (passing the others down; add
// `using TvtDataSource::Cmd;` so that the entry with parameters stays
// visible).
#include "foundation/ValueText.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/intf/ObjectIntf.h"
#include "scene/kinds/YDataSourceBase.h"
#include "scene/timers/YTimer.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class TFmSettingPageBase;

class TvtDataSource : public QObject,
                      public vt::scene::IYDataSourceIntf,
                      public vt::scene::IYBindingSourceIntf
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ objectName WRITE SetName)
    Q_PROPERTY(vt::scene::TYTimer *Timer READ Timer CONSTANT)
    Q_PROPERTY(bool Started READ Started WRITE SetStarted STORED false)
    Q_PROPERTY(bool Enabled READ GetEnabled WRITE SetEnabled STORED false)
    // 64-bit so that a value past the integer range is seen, and refused.
    Q_PROPERTY(qint64 Interval READ Interval WRITE SetInterval STORED false)

public:
    using Notify = std::function<void(QObject *Sender)>;

    explicit TvtDataSource(QObject *AOwner = nullptr);
    ~TvtDataSource() override;

    // Every live data source, in creation order.
    static const QList<TvtDataSource *> &AllDataSources();

    // Names are identifiers in the wide sense (vt::ui::Control::isIdentifier:
    // 时钟 is one) or empty: the name becomes a config.ini section, a label
    // prefix and a file name. False, and the name unchanged, for anything
    // else.
    bool SetName(const QString &name);
    // The name a layout gives: an identifier, or else a usable key
    // (IsUsableKeyName), so that the layout's tags keep working. False, and
    // the name unchanged, for anything else.
    bool SetLayoutName(const QString &name);
    // A name that is no identifier but still works as a label prefix and a
    // section name ("my-clock"): no blanks around it, none of ". { } $ [ ]
    // = / \", no control characters. Scripts reach such a source only by
    // _G["my-clock"], so the loader reports it.
    static bool IsUsableKeyName(const QString &name);

    // ---- state ------------------------------------------------------------
    // Set by the loader: in edit mode configuration is neither loaded nor
    // saved.
    bool IsEditMode = false;
    // The designer's tree node and list item that show the source (not owned).
    QPointer<QObject> tagObjectTreeItem;
    QPointer<QObject> tagObjectListItem;

    bool IsIniting() const { return m_isIniting; }
    bool EnabledCache() const { return m_enabledCache; }
    bool IsRefreshing() const { return m_isRefreshing; }
    bool IsForceRefresh() const { return m_isForceRefresh; }
    bool IsFreeing() const { return m_isFreeing; }
    bool IsRemoveBinding() const { return m_isRemoveBinding; }
    // The last refresh request or label update.
    QDateTime lastRefreshTime() const { return m_lastRefreshTime; }

    // Fired before a refresh starts and after the labels were updated.
    Notify OnBeforeDataUpdate;
    Notify OnDataUpdated;
    // Declared for kinds that want it; the framework never fires it.
    Notify OnMinuteChanged;

    // ---- published --------------------------------------------------------
    vt::scene::TYTimer *Timer() const { return m_timer; }
    bool Started() const;
    // Switches the timer directly, also while initialising.
    void SetStarted(bool v);
    // The timer's state: false while initialising, even when asked for.
    virtual bool GetEnabled() const;
    // While initialising only remembered (the timer stays off until
    // InitFinished); afterwards switches the timer.
    virtual void SetEnabled(bool v);
    qint64 Interval() const;
    // Milliseconds; 0 or less gives DefaultInterval(), past the integer
    // range the largest integer.
    void SetInterval(qint64 v);
    // The kind's own interval: what a new source starts with and what a
    // saved layout leaves out.
    virtual int DefaultInterval() const { return 1000; }

    // ---- life -------------------------------------------------------------
    // Called by the loader once the attributes are in: configuration applied
    // (outside edit mode), then the timer on when enabled.
    virtual void InitFinished();
    // A timer tick: a refresh unless the source is going away.
    virtual void DoOnTimer();
    // Before-update event, UpdateLabels, then UpdateFinished; a request while
    // a refresh runs is dropped unless forced.
    virtual void Refresh();
    void ForceRefresh();
    // Kinds set their labels here after calling the base.
    virtual void UpdateLabels();
    // The data-updated event, then the bound objects.
    virtual void UpdateFinished();
    virtual void DoOnMinuteChanged() {}

    // ---- settings ---------------------------------------------------------
    // Applies every "name=value" line of the source's config.ini section to
    // the property of that name.
    virtual void LoadConfig();
    // Writes "enabled" always and "interval" unless 1000; the file is saved
    // by kinds that write more.
    virtual void SaveConfig();
    // The kind's settings page shown in a modal dialog; nothing without one.
    virtual void ShowSetting();
    // A new settings page for this source, or null (the base has none).
    virtual TFmSettingPageBase *InitSettingPage();

    QString getcfg(const QString &Ident, const QString &Default) const;
    QString getcfg(const QString &Ident, const char *Default) const { return getcfg(Ident, QString::fromUtf8(Default)); }
    int getcfg(const QString &Ident, int Default) const;
    bool getcfg(const QString &Ident, bool Default) const;
    float getcfg(const QString &Ident, float Default) const;
    void setcfg(const QString &Ident, const QString &Value, const QString &Default);
    void setcfg(const QString &Ident, const char *Value, const char *Default)
    {
        setcfg(Ident, QString::fromUtf8(Value), QString::fromUtf8(Default));
    }
    void setcfg(const QString &Ident, int Value, int Default);
    void setcfg(const QString &Ident, bool Value);
    void setcfg(const QString &Ident, float Value, float Default);

    // ---- commands ---------------------------------------------------------
    // The entry the behaviour object calls; the parameters are not used here.
    bool Cmd(const QString &aCmd, const vt::scene::TCmdParams &pms);
    // "Start", "Stop", "UpdateData", "ShowSetting"; true when known.
    virtual bool Cmd(const QString &aCmd);

    // ---- labels (IYDataSourceIntf) ---------------------------------------
    // Keys are label names; the host sees "<name>.<key>". Prefixes given
    // are ignored: the source's own name is the prefix.
    QString GetLabel(const QString &k) override;
    void SetLabel(const QString &k, const QString &v) override;
    void ClearLabels(const QString &aPrefix = QString()) override;
    // Without a host, the file "<name>.~tmp" in the cache folder (the given
    // file name is not used); nothing without a cache folder.
    void LoadLabels(const QString &aPrefix, const QString &aFileName) override;
    void SaveLabels(const QString &aPrefix, const QString &aFileName) override;
    // The local labels (empty while a host keeps them).
    const TextDictionary &labelMap() const { return m_labelMap; }
    bool HasLabelHost() const { return ids() != nullptr; }

    // ---- bindings ---------------------------------------------------------
    // Adds the object unless it is bound already; the QObject forms take
    // any object and bind it when it offers IYBindingIntf.
    void AddBinding(vt::scene::IYBindingIntf *binding) override;
    void AddBindingObject(QObject *object);
    void RemoveBinding(vt::scene::IYBindingIntf *binding) override;
    void RemoveBindingObject(QObject *object);
    // UpdateBindingValue(this) on every bound object in order, unless a
    // binding is being removed; an object that throws ends the walk.
    void NotifyBindings();
    int BindingCount() const;
    bool IsBound(vt::scene::IYBindingIntf *binding) const;

    // ---- host -------------------------------------------------------------
    // The host's cache folder, empty without one.
    QString GetCachePath() const;
    // The language file names itself "简体中文".
    bool isChineseLang() const;
    vt::scene::IYDataSourceIntf *ids() const;
    vt::scene::IYAppIntf *ia() const;

protected:
    // Lets the timer tick at most every ms milliseconds while nothing can
    // come (the interval asked for stays what is shown and saved); 0 goes
    // back to the interval.
    void SlowDownTo(int ms);
    // Marks the source as going away: refreshes and late results stop.
    // Kinds whose destructor has work that could refresh call it first.
    void BeginFreeing() { m_isFreeing = true; }
    void TouchRefreshTime() { m_lastRefreshTime = QDateTime::currentDateTime(); }
    // Marks a refresh as running and fires the before-update event; false
    // when the source went away meanwhile.
    bool BeginRefresh();
    // UpdateLabels (errors swallowed), UpdateFinished, EndRefresh.
    void CompleteRefresh();
    // The refresh is over; a forced request that came meanwhile runs from
    // the event loop.
    void EndRefresh();
    bool m_isRefreshing = false;
    bool m_isForceRefresh = false;

private:
    struct Binding
    {
        vt::scene::IYBindingIntf *intf;
        QPointer<QObject> anchor; // the QObject the binding lives with
        bool anchored;
        bool alive() const { return !anchored || anchor; }
    };
    QString labelKey(const QString &k) const;
    // labelKey folded, kept per label name until the source is renamed:
    // the names are mostly the same few constant texts at every refresh.
    const QString &foldedLabelKey(const QString &k);
    vt::scene::IYLabelStoreIntf *labelStore() const { return m_owner ? m_labelStore : nullptr; }
    QString localLabelFile() const;
    void dropDeadBindings();

    QPointer<QObject> m_owner;
    vt::scene::IYDataSourceIntf *m_ids = nullptr;
    vt::scene::IYLabelStoreIntf *m_labelStore = nullptr;
    QHash<QString, QString> m_foldedKeys;
    vt::scene::IYAppIntf *m_ia = nullptr;
    vt::scene::TYTimer *m_timer = nullptr;
    // The interval asked for; the timer may tick slower (SlowDownTo).
    qint64 m_interval = 1000;
    int m_slowestTick = 0;
    bool m_isIniting = true;
    bool m_enabledCache = true;
    bool m_isFreeing = false;
    bool m_isRemoveBinding = false;
    QDateTime m_lastRefreshTime;
    QList<Binding> m_bindList;
    TextDictionary m_labelMap;
};

// A source whose fetch runs on a worker thread, one thread per refresh.
//
// DoGetData is asked on the user-interface thread for the work of one
// refresh: a function that captures by value what it needs and returns its
// result, touching nothing of the source. It runs on a worker; its result
// comes back to the user-interface thread, where TakeFetchResult stores it
// and the labels are updated and the bound objects told. Fetches of one
// source never overlap: a forced refresh asked meanwhile runs once the
// running fetch has completed. A source being destroyed never waits for its
// worker: it tells the fetch it was cancelled and forgets it, and a result
// arriving later is dropped.
class TvtAsynDataSource : public TvtDataSource
{
    Q_OBJECT

public:
    // What a fetch may look at from its worker.
    class FetchContext
    {
    public:
        explicit FetchContext(std::shared_ptr<const std::atomic<bool>> cancelled) : m_cancelled(std::move(cancelled)) {}
        // True once nobody waits for the result any more: stop early.
        bool isCancelled() const { return m_cancelled->load(); }
        // The flag itself, for blocking calls that poll it (HttpOptions::cancel).
        std::shared_ptr<const std::atomic<bool>> cancelFlag() const { return m_cancelled; }

    private:
        std::shared_ptr<const std::atomic<bool>> m_cancelled;
    };
    using Fetch = std::function<QVariant(const FetchContext &context)>;

    explicit TvtAsynDataSource(QObject *AOwner = nullptr);
    ~TvtAsynDataSource() override;

    void Refresh() override;
    // A fetch has been started and its completion has not run yet.
    bool IsFetching() const { return m_fetching != nullptr; }

protected:
    // The work of one refresh; an empty function fetches nothing. Errors
    // thrown here or by the work are swallowed: the refresh still completes.
    virtual Fetch DoGetData();
    // On the user-interface thread, before UpdateLabels: the work's result,
    // or an invalid value when it failed.
    virtual void TakeFetchResult(const QVariant &result);

private:
    struct Pending;
    void start(Fetch fetch);
    void DoGetFinished(const std::shared_ptr<Pending> &pending, const QVariant &result);

    std::shared_ptr<Pending> m_fetching;
};

// The behaviour of a data-source kind over its TvtDataSource: the source's
// before-update and data-updated events run the behaviour's actions, and
// the behaviour's commands reach the source's command entry.
class TvtDataSourceBehaviour : public vt::scene::YDataSourceBase
{
    Q_OBJECT

public:
    TvtDataSourceBehaviour(QObject *aOwner, QObject *aObj);
    ~TvtDataSourceBehaviour() override;

    TvtDataSource *source() const { return m_source; }

protected:
    bool SourceCmd(const QString &aCmd, const vt::scene::TCmdParams &pms) override;
    int KindInterval() const override { return m_source ? m_source->DefaultInterval() : 1000; }

private:
    QPointer<TvtDataSource> m_source;
};

// A data-source kind: the source class plus its behaviour, registered by
// its descriptor (KindDescriptor::Of<TvtDataSourceKind<MySource>>(name,
// KindCategory::DataSource) with its icon and frames).
template <class Source>
using TvtDataSourceKind = vt::scene::YKind<Source, TvtDataSourceBehaviour>;
