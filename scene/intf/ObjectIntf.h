// The interfaces by which theme objects, their host (the theme loader) and
// the data sources find each other.
//
// Implementers are QObjects whose lifetime is decided by ownership, never by
// the interfaces: holding an interface pointer keeps nothing alive. Whoever
// keeps one across an event-loop turn keeps a QPointer to the QObject behind
// it as well (see CmdIntfAnchor) and checks it before use. Interfaces are
// found with dynamic_cast (QueryIntf).
#pragma once

#include <QMap>
#include <QObject>
#include <QString>

namespace vt::scene {

class YObjectBase;

// A command's parameters: texts keyed by the theme file's parameter names.
using TCmdParams = QMap<QString, QString>;

// An object bound to data sources.
class IYBindingIntf
{
public:
    virtual ~IYBindingIntf() = default;
    // A source the object is bound to has refreshed.
    virtual void UpdateBindingValue(QObject *Sender) = 0;
    // A source the object is bound to goes away.
    virtual void RemoveBindDs(QObject *Sender) = 0;
};

// A command target: an object, a data source or the theme itself.
class IYCMDIntf
{
public:
    virtual ~IYCMDIntf() = default;
    // Runs at once when aDelay (seconds) is 0 or less, else queues the command.
    virtual bool DoDelayCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms, float aDelay) = 0;
    virtual bool DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) = 0;
    // Names one per line, joined by "\r\n", no trailing line break.
    virtual QString GetCmdList() = 0;
    virtual QString GetPropList() = 0;
    virtual bool IsAnimationCmd(const QString &s) = 0;
    // The wrapped control or data source.
    virtual QObject *GetObject() = 0;
};

// The host application as the theme sees it.
class IYAppIntf
{
public:
    virtual ~IYAppIntf() = default;
    virtual QString GetLang(const QString &s) = 0;
    virtual QString GetRootPath() = 0;
    virtual QString GetAppPath() = 0;
    virtual QString GetCachePath() = 0;
    virtual QString FullPath(const QString &fn) = 0;
    virtual QString ShortPath(const QString &fn) = 0;
    virtual int GetBatteryPercent() = 0;
};

// The label store; keys are the source name, ".", and the label name,
// found without case (FoldLabelKey).
class IYDataSourceIntf
{
public:
    virtual ~IYDataSourceIntf() = default;
    virtual QString GetLabel(const QString &k) = 0;
    virtual void SetLabel(const QString &k, const QString &v) = 0;
    virtual void ClearLabels(const QString &aPrefix) = 0;
    virtual void LoadLabels(const QString &aPrefix, const QString &aFileName) = 0;
    virtual void SaveLabels(const QString &aPrefix, const QString &aFileName) = 0;
};

// How label keys lose their case: every key of a label store is kept, and
// compared, in this form.
inline QString FoldLabelKey(const QString &k)
{
    return k.toLower();
}

// A label store that also tells when its labels change, for callers that
// fold a key once and keep it (data sources, bound objects). Keys given here
// are folded already (FoldLabelKey). A store without it still works: its
// callers then fold every key and show every refresh.
class IYLabelStoreIntf
{
public:
    virtual ~IYLabelStoreIntf() = default;
    // Grows with every change of a label's value, every key removed and
    // every key added; while it stays, no label changed.
    virtual quint64 LabelsRevision() = 0;
    // The revision of the key's last change; 0 while the key is absent. A
    // key's revision never returns to an earlier value but 0.
    virtual quint64 FoldedLabelRevision(const QString &foldedKey) = 0;
    // The value, and its revision when asked for.
    virtual QString FoldedLabel(const QString &foldedKey, quint64 *revision = nullptr) = 0;
    // Stores the value; a value equal to the one there changes nothing.
    virtual void SetFoldedLabel(const QString &foldedKey, const QString &v) = 0;
};

// The theme container.
class IYContainerIntf
{
public:
    virtual ~IYContainerIntf() = default;
    virtual bool GetIsEditMode() = 0;
    virtual float GetWinScale() = 0;
    // Runs the action of that name (found without case) for the sender.
    virtual void DoAction(QObject *Sender, const QString &aActionName) = 0;
    // Calls a script function by name with the sender.
    virtual void Call(const QString &MethodName, QObject *Sender) = 0;
    // The command target of that object name, or null.
    virtual IYCMDIntf *GetCmdIntfObj(const QString &aname) = 0;
    // The data source of that name, or null.
    virtual QObject *GetDSbyName(const QString &aname) = 0;
};

// Gives the behaviour object behind a control or data source.
class IYObjectIntf
{
public:
    virtual ~IYObjectIntf() = default;
    virtual YObjectBase *GetYObj() = 0;
};

// The interface I of an object, or null.
template <class I>
I *QueryIntf(QObject *object)
{
    return dynamic_cast<I *>(object);
}

// The QObject whose life an interface pointer shares: the implementer itself
// when it is a QObject, else the object it wraps.
inline QObject *CmdIntfAnchor(IYCMDIntf *ci)
{
    if (!ci)
        return nullptr;
    if (auto *self = dynamic_cast<QObject *>(ci))
        return self;
    return ci->GetObject();
}

} // namespace vt::scene
