// The behaviour object of every theme object.
//
// A theme object is a control or data source (`obj`) plus one behaviour
// object derived from YObjectBase (see KindRegistry.h). The behaviour reads
// the object's layout node and applies its members as properties, keeps the
// design-size values that window scaling starts from, stores per-object
// settings in the theme's config.ini, resolves the "${source.label}" tags of
// its binding text against the data sources' labels, runs the actions named
// by events and answers the "script" command.
//
// The owner given at construction (the theme loader) is only where the host
// interfaces are found; it is neither the behaviour's QObject parent nor kept
// alive by it. Everything here belongs to the user-interface thread, and no
// operation reports an error: a missing host interface turns the operation
// that needs it into nothing (labels empty, paths unchanged, actions and
// script calls not run, bindings not made).
#pragma once

#include "scene/intf/ObjectIntf.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class JsonNode;

namespace vt::ui {
enum class MouseButton;
}

namespace vt::scene {

// A data source as the objects bound to it see it. Every data source
// implements it next to IYDataSourceIntf.
class IYBindingSourceIntf
{
public:
    virtual ~IYBindingSourceIntf() = default;
    // Adds the object unless it is bound already.
    virtual void AddBinding(IYBindingIntf *binding) = 0;
    // Removes the object's first occurrence (there is at most one).
    virtual void RemoveBinding(IYBindingIntf *binding) = 0;
};

// Names mapped to values in insertion order; setting a name that is present
// replaces its value in place. Names compare exactly.
template <class V>
class TOrderedMap
{
public:
    using Item = QPair<QString, V>;

    void insert(const QString &name, const V &value)
    {
        for (Item &i : m_items)
            if (i.first == name) {
                i.second = value;
                return;
            }
        m_items.append({name, value});
    }
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    V value(const QString &name, const V &fallback = V()) const
    {
        const int i = indexOf(name);
        return i >= 0 ? m_items.at(i).second : fallback;
    }
    void clear() { m_items.clear(); }
    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<Item> &items() const { return m_items; }

private:
    int indexOf(const QString &name) const
    {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items.at(i).first == name)
                return i;
        return -1;
    }
    QList<Item> m_items;
};

// An attribute as the layout holds it: a QString, a qint64 (JSON integer),
// a double (JSON float) or a bool.
using TAttrMap = TOrderedMap<QVariant>;
// Design-size values by property path.
using TScaleValueMap = TOrderedMap<double>;

// One "${key}" of a binding text: [start, end) covers the tag with its
// braces; key is the trimmed text between them.
struct RBindingTag
{
    int start = 0;
    int end = 0;
    QString key;
};
// The tags of a text, left to right: each opens at the next "${" and closes
// at the first "}" after it; an opening without a closing brace ends the
// list.
QList<RBindingTag> FindBindingTags(const QString &text);

class YObjectBase : public QObject, public IYBindingIntf, public IYCMDIntf
{
    Q_OBJECT
    Q_PROPERTY(QString OnLoad READ GetOnLoad WRITE SetOnLoad)
    Q_PROPERTY(float WinScale READ GetWinScale WRITE SetWinScale)
    Q_PROPERTY(QString BindingDataSource READ GetBindingDataSource WRITE SetBindingDataSource)
    Q_PROPERTY(QString name READ name WRITE setName)

public:
    // Designer hooks called instead of actions in edit mode: the control as
    // sender, the button, the shift state (vt::ui::ShiftState as int) and
    // the local position.
    using EditModeMouseEvent = std::function<void(QObject *Sender, vt::ui::MouseButton Button, int Shift, QPointF Pos)>;

    // aOwner: where the host interfaces come from (may be null); aObj: the
    // wrapped control or data source (not owned).
    YObjectBase(QObject *aOwner, QObject *aObj);
    ~YObjectBase() override;

    // ---- the object and its host ----------------------------------------
    QObject *obj() const { return m_obj; }
    QObject *yOwner() const { return m_owner; }
    // The owner's interfaces; null when the owner lacks one or is gone.
    IYContainerIntf *iw() const;
    IYDataSourceIntf *ids() const;
    IYAppIntf *ia() const;
    IYCMDIntf *ic() const;

    // Set by the loader right after creation; in edit mode no action runs,
    // saved settings are not applied and the edit-mode hooks replace the
    // actions.
    bool IsEditMode = false;
    EditModeMouseEvent OnEditModeMouseDown;
    EditModeMouseEvent OnEditModeMouseUp;

    // The names of the events this object offers, in the designer's order.
    const QStringList &Events();

    QString GetLang(const QString &s) const;
    QString Lang(const QString &s) const { return GetLang(s); }
    QString GetLabel(const QString &s) const;
    QString GetAppPath() const;
    QString GetRootPath() const;
    QString FullPath(const QString &s) const;
    QString ShortPath(const QString &s) const;
    IYCMDIntf *GetCMDIntf() { return this; }
    QObject *GetObject() override { return m_obj; }

    // Runs the named action for obj (outside edit mode, with a host, when
    // the name is not empty).
    void DoAction(const QString &aAction);

    // ---- published ------------------------------------------------------
    QString GetOnLoad() const { return m_onLoad; }
    void SetOnLoad(const QString &v) { m_onLoad = v; }
    float GetWinScale() const { return m_winScale; }
    // A new value is stored and applied (ApplyScale), then repainted.
    void SetWinScale(float v);
    QString GetBindingDataSource() const { return m_binding; }
    void SetBindingDataSource(const QString &v);
    // The component name of obj; a name obj refuses is ignored.
    QString name() const;
    void setName(const QString &v);

    // ---- loading and saving ---------------------------------------------
    // Reads every member of the node but "controls" and "type" in document
    // order into the attribute map (members a subclass consumes through
    // DoLoadAttrItem excepted), then UpdatePropertys.
    virtual void LoadAttr(JsonNode *nd);
    const TAttrMap &attrMap() const { return m_attrMap; }
    // The window scale from the host, then LoadPropertys, SaveScaleValue,
    // ApplyScale.
    void UpdatePropertys();
    // SetProperty for every attribute, in document order.
    virtual void LoadPropertys();
    // Applies one attribute: the property path on obj, "name" excepted.
    virtual void SetProperty(const QString &n, const QVariant &v);
    // Writes the object's members ("name" here).
    virtual void SavePropertys(JsonNode *js);

    // ---- scaling --------------------------------------------------------
    // The scaling rule, decided once here: a theme is designed for one
    // screen width, and every design-size value of an object scales with
    // the window scale (the screen's width over the design width) - its
    // geometry (left, top, width, height), a text's font size, and a
    // rectangle's corner radii and border thickness. One scale for both
    // axes, so a round shape (a page dot whose radius is half its size)
    // stays round at every screen size. The design-size keys live in
    // scaleValueMap (SaveScaleValue of each class); a value written later
    // in design units, by the changeProperty command, a command animation
    // or a script, goes through ScaledWrite, which applies it scaled and
    // records it as the new design value, so a later scale change starts
    // from it.
    float conScale(float v) const;
    int conScale(int v) const;
    float conUnScale(float v) const;
    int conUnScale(int v) const;
    const TScaleValueMap &scaleValueMap() const { return m_scaleValueMap; }
    // Records the design-size values (the base clears the map).
    virtual void SaveScaleValue();
    // Writes every design-size value times the window scale (nothing at 1).
    virtual void ApplyScale();
    virtual void PaintChanged(QObject *Sender);
    // The design-size key a property path names (its case as the map keeps
    // it), empty when the path is not scaled. "Position.X" and "Position.Y"
    // count as "left" and "top".
    QString ScaleKeyOf(const QString &path) const;
    // Writes a value given in design units: a scaled key gets value times
    // the window scale and becomes the key's design value; any other path
    // gets the value as it is. The value on the screen is the result.
    double ScaledWrite(const QString &path, double value);
    // The screen value of a design value for a path (unchanged when the
    // path is not scaled), and back.
    double ScaledValue(const QString &path, double value) const;
    double UnscaledValue(const QString &path, double value) const;

    // ---- commands (IYCMDIntf) -------------------------------------------
    // "script" calls the script function named by the "target" parameter.
    bool DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms) override;
    // At once when aDelay (seconds) is 0 or less, else queued.
    bool DoDelayCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms, float aDelay) override;
    QString GetCmdList() override;
    QString GetPropList() override;
    bool IsAnimationCmd(const QString &s) override;
    // Finish handlers of command animations: the reused ones do nothing; a
    // one-shot animation is deleted once its finish callback has returned.
    void YDoAniFinished(QObject *Sender);
    void YDoAniFinishedAndFree(QObject *Sender);

    // ---- binding (IYBindingIntf) ----------------------------------------
    // Shows the binding text anew, unless the object shows it already and
    // none of the labels it names changed since (a store that tells its
    // changes, IYLabelStoreIntf, is needed for that; without one every
    // call shows it).
    void UpdateBindingValue(QObject *Sender) override;
    // A source going away: every occurrence of it is forgotten.
    void RemoveBindDs(QObject *Sender) override;
    // The text with each tag replaced by its label value. Substituted
    // values are never scanned again, so a label holding "${x}" shows as is.
    QString ParseAllTags(const QString &param) const;
    // Unbinds from every source in bindDsList (in order) and empties it.
    void ClearBindDs();
    // The sources bound, in tag order (a source named twice appears twice).
    QList<QObject *> bindDsList() const;

    // ---- per-object settings (the theme's config.ini, section = name) ---
    QString getIni(const QString &Ident, const QString &Default) const;
    QString getIni(const QString &Ident, const char *Default) const { return getIni(Ident, QString::fromUtf8(Default)); }
    int getIni(const QString &Ident, int Default) const;
    bool getIni(const QString &Ident, bool Default) const;
    float getIni(const QString &Ident, float Default) const;
    // Each writes text; a value whose text equals the default's removes the
    // key. Truth values are "1"/"0", singles keep two decimals ("12.50")
    // and whole numbers none ("12"). Nothing is saved to disk here.
    void setIni(const QString &Ident, const QString &Value, const QString &Default);
    void setIni(const QString &Ident, const char *Value, const char *Default)
    {
        setIni(Ident, QString::fromUtf8(Value), QString::fromUtf8(Default));
    }
    void setIni(const QString &Ident, int Value, int Default);
    void setIni(const QString &Ident, bool Value, bool Default);
    void setIni(const QString &Ident, float Value, float Default);
    // Multi-line texts, stored on one line with the four characters \r\n.
    QString getMemo(const QString &Ident, const QString &Default) const;
    void setMemo(const QString &Ident, const QString &Value);
    // Runtime only: applies every "name=value" line of the object's section
    // as an attribute (after the layout's). The designer applies nothing.
    virtual void LoadConfig();

protected:
    // Adds this class's event names; a subclass adds its own and then calls
    // its parent's where the event table says so.
    virtual void InitAllEvents(QStringList &events);
    // Members a subclass reads itself; true when consumed.
    virtual bool DoLoadAttrItem(JsonNode *nd);
    // Applies the parsed binding text; kinds show it.
    virtual void SetBindingValue(const QString &s);
    // What the object shows of its binding value, as far as something other
    // than the binding can change it (a text's text, a picture's source):
    // when it differs from what it was right after SetBindingValue, the next
    // refresh shows the binding value again even with no label changed.
    virtual QString BoundValueShown() const { return QString(); }
    // The config.ini section of this object.
    QString iniSection() const;

    TScaleValueMap &scaleValues() { return m_scaleValueMap; }
    // Applies one design-size value already scaled; the base writes the
    // property path on obj, a class whose keys name its own members
    // overrides it.
    virtual void ApplyScaleValue(const QString &key, double value);

private:
    // A tag of the binding text with its key folded and the revision of the
    // label it showed last.
    struct RBoundTag : RBindingTag
    {
        QString foldedKey;
        quint64 revision = 0;
    };
    IYLabelStoreIntf *labelStore() const { return m_owner ? m_labelStore : nullptr; }
    bool boundLabelsUnchanged(IYLabelStoreIntf &store);

    QPointer<QObject> m_owner;
    QPointer<QObject> m_obj;
    IYContainerIntf *m_iw = nullptr;
    IYDataSourceIntf *m_ids = nullptr;
    IYLabelStoreIntf *m_labelStore = nullptr;
    IYAppIntf *m_ia = nullptr;
    IYCMDIntf *m_ic = nullptr;

    QStringList m_events;
    bool m_eventsBuilt = false;
    TAttrMap m_attrMap;
    TScaleValueMap m_scaleValueMap;
    QList<QPointer<QObject>> m_bindDsList;
    QString m_onLoad;
    QString m_binding;
    QList<RBoundTag> m_bindingTags;
    // Whether the binding value is shown, the store's revision then and
    // what BoundValueShown told right after.
    bool m_bindingShown = false;
    quint64 m_shownRevision = 0;
    QString m_shownMark;
    float m_winScale = 1.0f;
};

} // namespace vt::scene
