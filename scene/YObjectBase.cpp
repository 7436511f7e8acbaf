/*
 * Ties an owner and one wrapped object together: attributes from the layout become properties,
 * sizes follow the window scale, and text with label tags is kept up to date. Loading collects
 * attributes in m_attrMap, sets them in design units, then records and applies the scaled values,
 * in that order. Binding text is split into tags once, the object registers with each source the
 * tags name, and later updates fetch the labels again only when something relevant changed. The
 * wrapped object may vanish during a property write, so m_obj is tested again after such calls.
 */
#include "scene/YObjectBase.h"

#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/JsonRoutines.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/timers/DelayCmd.h"

namespace vt::scene {

namespace {

// Four visible characters plus backslashes, not a real line break: LoadConfig splits a section at
// newlines, so a memo has to stay on one line in the store.
const QString kMemoBreak = QStringLiteral("\\r\\n");

// Shared by value and default in the float setIni, so that equal numbers give equal text.
QString floatIniText(float v)
{
    return FormatFloatText(double(v), QStringLiteral("00"), true);
}

// The text with each tag replaced by valueOf(tag); substituted values are
// not scanned again.
template <class Tags, class ValueOf>
QString SubstituteTags(const QString &text, Tags &tags, ValueOf valueOf)
{
    // The tags must be in ascending order and must not overlap, as FindBindingTags returns them.
    // They come by non-const reference because the bound variant stores a revision in each tag
    // while its value is fetched.
    QString out;
    int pos = 0;
    for (auto &tag : tags) {
        out += QStringView(text).mid(pos, tag.start - pos);
        out += valueOf(tag);
        pos = tag.end;
    }
    out += QStringView(text).mid(pos);
    return out;
}

} // namespace

// Start is the index of the dollar sign and end is one past the closing brace, so "a ${ x.y } b"
// gives start 2, end 10 and key "x.y". An opening without a closing brace ends the search, and
// that text stays literal.
QList<RBindingTag> FindBindingTags(const QString &text)
{
    QList<RBindingTag> tags;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1String("${"), pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('}'), open + 2);
        if (close < 0)
            break;
        tags.append({int(open), int(close + 1), text.mid(open + 2, close - open - 2).trimmed()});
        pos = close + 1;
    }
    return tags;
}

YObjectBase::YObjectBase(QObject *aOwner, QObject *aObj) : m_owner(aOwner), m_obj(aObj)
{
    if (aOwner) {
        // The owner's interfaces are looked up once here; one it does not implement stays null, so
        // callers test the accessor's result before use.
        m_iw = dynamic_cast<IYContainerIntf *>(aOwner);
        m_ids = dynamic_cast<IYDataSourceIntf *>(aOwner);
        m_labelStore = dynamic_cast<IYLabelStoreIntf *>(aOwner);
        m_ia = dynamic_cast<IYAppIntf *>(aOwner);
        m_ic = dynamic_cast<IYCMDIntf *>(aOwner);
    }
}

YObjectBase::~YObjectBase()
{
    // Sources hold a plain pointer to this object through AddBinding, so it has to be withdrawn
    // before the object is gone.
    if (!m_bindDsList.isEmpty())
        ClearBindDs();
}

IYContainerIntf *YObjectBase::iw() const
{
    // The interface pointer is handed out only while m_owner is set, because the cached pointer
    // does not itself notice that the owner is gone.
    return m_owner ? m_iw : nullptr;
}

IYDataSourceIntf *YObjectBase::ids() const
{
    return m_owner ? m_ids : nullptr;
}

IYAppIntf *YObjectBase::ia() const
{
    return m_owner ? m_ia : nullptr;
}

IYCMDIntf *YObjectBase::ic() const
{
    return m_owner ? m_ic : nullptr;
}

const QStringList &YObjectBase::Events()
{
    // Built on first use: the constructor cannot reach a subclass's list.
    if (!m_eventsBuilt) {
        // Set before the virtual call, so that a nested call to Events during the build returns
        // the partial list instead of recursing.
        m_eventsBuilt = true;
        InitAllEvents(m_events);
    }
    return m_events;
}

void YObjectBase::InitAllEvents(QStringList &events)
{
    events.append(QStringLiteral("onLoad"));
}

QString YObjectBase::GetLang(const QString &s) const
{
    IYAppIntf *a = ia();
    return a ? a->GetLang(s) : s;
}

QString YObjectBase::GetLabel(const QString &s) const
{
    IYDataSourceIntf *d = ids();
    return d ? d->GetLabel(s) : QString();
}

QString YObjectBase::GetAppPath() const
{
    IYAppIntf *a = ia();
    return a ? a->GetAppPath() : QString();
}

QString YObjectBase::GetRootPath() const
{
    IYAppIntf *a = ia();
    return a ? a->GetRootPath() : QString();
}

QString YObjectBase::FullPath(const QString &s) const
{
    IYAppIntf *a = ia();
    // An empty path stays empty rather than turning into a folder, and without an application the
    // text comes back as given.
    return s.isEmpty() || !a ? s : a->FullPath(s);
}

QString YObjectBase::ShortPath(const QString &s) const
{
    IYAppIntf *a = ia();
    return s.isEmpty() || !a ? s : a->ShortPath(s);
}

void YObjectBase::DoAction(const QString &aAction)
{
    // Actions stay silent in the designer, where clicking an object must not run it.
    if (IsEditMode || aAction.isEmpty())
        return;
    if (IYContainerIntf *w = iw())
        w->DoAction(m_obj, aAction);
}

void YObjectBase::SetWinScale(float v)
{
    // The exact comparison skips rescaling and repainting when nothing changed. The new scale must
    // be stored before ApplyScale, which reads it.
    if (v == m_winScale)
        return;
    m_winScale = v;
    ApplyScale();
    PaintChanged(nullptr);
}

QString YObjectBase::name() const
{
    return m_obj ? m_obj->objectName() : QString();
}

void YObjectBase::setName(const QString &v)
{
    if (!m_obj)
        return;
    // A control takes the name through its own setter; for other objects an invalid name is
    // silently ignored and the old one stays.
    if (auto *c = qobject_cast<ui::Control *>(m_obj.data()))
        c->setName(v);
    else if (ui::Control::isValidName(v))
        m_obj->setObjectName(v);
}

// ---- loading and saving -----------------------------------------------------

void YObjectBase::LoadAttr(JsonNode *nd)
{
    // A null node empties the map but leaves the object's current properties alone, since
    // UpdatePropertys is not reached.
    m_attrMap.clear();
    if (!nd)
        return;
    for (const auto &member : nd->items()) {
        JsonNode *m = member.get();
        if (SameTextTrim(m->name(), QStringLiteral("controls")) || SameTextTrim(m->name(), QStringLiteral("type")))
            continue;
        // A member that a subclass claims here never enters m_attrMap, so LoadPropertys will not
        // set it as a property as well.
        if (DoLoadAttrItem(m))
            continue;
        QVariant v;
        // Numbers and booleans keep their type, so the property write does not have to parse them
        // from text; the remaining kinds are passed as text.
        switch (m->kind()) {
        case JsonNode::Kind::Integer: v = QVariant::fromValue<qint64>(m->toInt()); break;
        case JsonNode::Kind::Float: v = m->toFloat(); break;
        case JsonNode::Kind::Bool: v = m->toBool(); break;
        default: v = m->toText(); break;
        }
        m_attrMap.insert(m->name(), v);
    }
    UpdatePropertys();
}

bool YObjectBase::DoLoadAttrItem(JsonNode *)
{
    return false;
}

void YObjectBase::UpdatePropertys()
{
    // The scale is assigned directly, not through SetWinScale, which would scale the values of the
    // previous load. The order below matters: properties arrive in design units, SaveScaleValue
    // gets its turn before scaling, and ApplyScale comes last. Recording after scaling would
    // multiply twice: a width of 100 at 1.5 would be kept as 150 and next applied as 225.
    if (IYContainerIntf *w = iw())
        m_winScale = w->GetWinScale();
    LoadPropertys();
    SaveScaleValue();
    ApplyScale();
}

void YObjectBase::LoadPropertys()
{
    if (!m_obj)
        return;
    // Document order: members such as "align" and the geometry, or "src"
    // and "frameCount", depend on the order the theme's author wrote them.
    const TAttrMap attrs = m_attrMap;
    for (const auto &a : attrs.items()) {
        if (!m_obj)
            return;
        SetProperty(a.first, a.second);
    }
}

void YObjectBase::SetProperty(const QString &n, const QVariant &v)
{
    // A "name" attribute is skipped, so that a layout or a saved setting cannot rename the object
    // past the checks in setName.
    if (!m_obj || SameTextTrim(n, QStringLiteral("name")))
        return;
    ui::SetPropertyByPath(m_obj, n.trimmed(), v);
}

void YObjectBase::SavePropertys(JsonNode *js)
{
    if (js && m_obj)
        SetJsonStr(js, QStringLiteral("name"), m_obj->objectName(), QString());
}

// ---- scaling ----------------------------------------------------------------

float YObjectBase::conScale(float v) const
{
    return m_winScale != 1.0f ? v * m_winScale : v;
}

int YObjectBase::conScale(int v) const
{
    // Halves go to the even neighbour: at scale 1.5, 5 gives 7.5 and then 8, while 3 gives 4.5 and
    // then 4.
    return m_winScale != 1.0f ? int(RoundHalfEven(double(v) * double(m_winScale))) : v;
}

float YObjectBase::conUnScale(float v) const
{
    return m_winScale != 1.0f && m_winScale != 0.0f ? v / m_winScale : v;
}

int YObjectBase::conUnScale(int v) const
{
    // A zero scale returns the value unchanged instead of dividing by it. Rounding means this does
    // not exactly undo the integer conScale: at 0.5, 3 becomes 2, which comes back as 4.
    return m_winScale != 1.0f && m_winScale != 0.0f ? int(RoundHalfEven(double(v) / double(m_winScale))) : v;
}

void YObjectBase::SaveScaleValue()
{
    // The map holds design values, never scaled ones. The base has none to record; clearing drops
    // what an earlier load left.
    m_scaleValueMap.clear();
}

void YObjectBase::ApplyScale()
{
    if (!m_obj || m_winScale == 1.0f)
        return;
    for (const auto &e : m_scaleValueMap.items()) {
        // Each result is computed from the design value, not from the current property, so
        // repeated scale changes do not add up: 100 goes to 150 at 1.5 and to 200 at 2.
        ApplyScaleValue(e.first, e.second * double(m_winScale));
        if (!m_obj)
            return;
    }
}

void YObjectBase::ApplyScaleValue(const QString &key, double value)
{
    ui::SetPropertyByPath(m_obj, key, value);
}

QString YObjectBase::ScaleKeyOf(const QString &path) const
{
    QString p = path.trimmed();
    // Both spellings of a position must find the same entry, or a write through one would leave
    // the other's design value stale.
    if (p.compare(QLatin1String("Position.X"), Qt::CaseInsensitive) == 0)
        p = QStringLiteral("left");
    else if (p.compare(QLatin1String("Position.Y"), Qt::CaseInsensitive) == 0)
        p = QStringLiteral("top");
    for (const auto &e : m_scaleValueMap.items())
        if (e.first.compare(p, Qt::CaseInsensitive) == 0)
            return e.first;
    return QString();
}

double YObjectBase::ScaledValue(const QString &path, double value) const
{
    return m_winScale != 1.0f && !ScaleKeyOf(path).isEmpty() ? value * double(m_winScale) : value;
}

double YObjectBase::UnscaledValue(const QString &path, double value) const
{
    return m_winScale != 1.0f && m_winScale != 0.0f && !ScaleKeyOf(path).isEmpty() ? value / double(m_winScale)
                                                                                    : value;
}

double YObjectBase::ScaledWrite(const QString &path, double value)
{
    // Takes a design value, sets the scaled one and remembers the design one. With "left" in the
    // map and scale 1.5, writing 40 to "Position.X" sets 60, keeps 40 under "left" and returns 60.
    // A path that is not scaled is written as is and not recorded.
    const QString key = ScaleKeyOf(path);
    const double applied = key.isEmpty() ? value : value * double(m_winScale);
    SetProperty(path, applied);
    if (!key.isEmpty())
        m_scaleValueMap.insert(key, value);
    return applied;
}

void YObjectBase::PaintChanged(QObject *)
{
}

// ---- commands ---------------------------------------------------------------

bool YObjectBase::DoCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms)
{
    if (!SameTextTrim(aCmd, QStringLiteral("script")))
        return false;
    const QString target = GetDicStr(&pms, QStringLiteral("target"), QString());
    if (!target.isEmpty())
        if (IYContainerIntf *w = iw())
            w->Call(target, Sender);
    // True means the command was recognised; it is returned even when there is no target or no
    // container to call.
    return true;
}

bool YObjectBase::DoDelayCmd(QObject *Sender, const QString &aCmd, const TCmdParams &pms, float aDelay)
{
    // Without a delay the caller gets DoCmd's own answer. A delayed command reports true as soon
    // as it is queued, whether or not it will be recognised when it runs.
    if (aDelay <= 0)
        return DoCmd(Sender, aCmd, pms);
    AddDelayCmd(Sender, this, aCmd, pms, double(aDelay), m_owner);
    return true;
}

QString YObjectBase::GetCmdList()
{
    return QString();
}

QString YObjectBase::GetPropList()
{
    return QString();
}

bool YObjectBase::IsAnimationCmd(const QString &)
{
    return true;
}

void YObjectBase::YDoAniFinished(QObject *)
{
}

void YObjectBase::YDoAniFinishedAndFree(QObject *Sender)
{
    // The animation is still inside its own finish callback here.
    if (Sender)
        Sender->deleteLater();
}

// ---- binding ----------------------------------------------------------------

void YObjectBase::SetBindingDataSource(const QString &v)
{
    if (v == m_binding)
        return;
    m_binding = v;
    // Forces the next update to write the value even if the labels are unchanged, since the text
    // around them is new.
    m_bindingShown = false;
    m_bindingTags.clear();
    for (const RBindingTag &tag : FindBindingTags(v)) {
        RBoundTag bound;
        static_cast<RBindingTag &>(bound) = tag;
        // The key is folded once here, so that the frequent updates need not do it for each
        // lookup.
        bound.foldedKey = FoldLabelKey(tag.key);
        m_bindingTags.append(bound);
    }
    // The old sources are released before new ones are added; otherwise they would go on updating
    // this object for labels it no longer shows.
    ClearBindDs();
    // Text without tags is itself the value and needs no source.
    if (!HasBindingTags(v)) {
        UpdateBindingValue(nullptr);
        return;
    }
    IYContainerIntf *w = iw();
    if (!w)
        return;
    for (const RBoundTag &tag : std::as_const(m_bindingTags)) {
        QString rest = tag.key;
        QString sourceName;
        // The part before the first dot names the source: "a.b" looks for source "a". The full key
        // still serves for the label lookup.
        SplitFirst(rest, QStringLiteral("."), true, sourceName);
        QObject *ds = w->GetDSbyName(sourceName);
        if (auto *source = dynamic_cast<IYBindingSourceIntf *>(ds)) {
            source->AddBinding(this);
            m_bindDsList.append(ds);
        }
    }
    UpdateBindingValue(nullptr);
}

bool YObjectBase::boundLabelsUnchanged(IYLabelStoreIntf &store)
{
    // The store's overall revision answers the common case with one comparison; the tags are
    // checked one by one only when it has moved. If it went from 10 to 12 through other labels,
    // the loop finds no difference and 12 is remembered.
    const quint64 now = store.LabelsRevision();
    if (now == m_shownRevision)
        return true;
    for (const RBoundTag &tag : std::as_const(m_bindingTags))
        if (store.FoldedLabelRevision(tag.foldedKey) != tag.revision)
            return false;
    // Other labels changed: the next question about these is answered at
    // once again.
    m_shownRevision = now;
    return true;
}

void YObjectBase::UpdateBindingValue(QObject *)
{
    if (!m_obj)
        return;
    // Sources tell their objects at every refresh, most of which change
    // nothing an object shows (a date changes once a day).
    IYLabelStoreIntf *store = labelStore();
    // The write is skipped only if a value was shown before, its labels are the same and the
    // object still shows what that write left. The last test lets an update restore a value that
    // was changed by other means.
    if (store && m_bindingShown && boundLabelsUnchanged(*store) && BoundValueShown() == m_shownMark)
        return;
    QString value;
    if (store) {
        // Read before the labels, so that a change arriving during the substitution still counts
        // as newer at the next update.
        m_shownRevision = store->LabelsRevision();
        value = SubstituteTags(m_binding, m_bindingTags,
                               [store](RBoundTag &tag) { return store->FoldedLabel(tag.foldedKey, &tag.revision); });
    } else {
        value = SubstituteTags(m_binding, m_bindingTags, [this](const RBoundTag &tag) { return GetLabel(tag.key); });
    }
    m_bindingShown = true;
    // SetBindingValue is virtual and may lead to this object being deleted, so members are touched
    // afterwards only if it still exists.
    QPointer<YObjectBase> self(this);
    SetBindingValue(value);
    if (self)
        m_shownMark = BoundValueShown();
}

void YObjectBase::SetBindingValue(const QString &)
{
}

QString YObjectBase::ParseAllTags(const QString &param) const
{
    if (param.trimmed().isEmpty() || !HasBindingTags(param))
        return param;
    // Uses a local list, so parsing a parameter does not disturb the tags and revisions of the
    // object's own binding.
    QList<RBindingTag> tags = FindBindingTags(param);
    return SubstituteTags(param, tags, [this](const RBindingTag &tag) { return GetLabel(tag.key); });
}

void YObjectBase::ClearBindDs()
{
    // Taken first: a source may call RemoveBindDs back while it unbinds.
    const QList<QPointer<QObject>> sources = std::exchange(m_bindDsList, {});
    for (const QPointer<QObject> &ds : sources)
        if (auto *source = dynamic_cast<IYBindingSourceIntf *>(ds.data()))
            source->RemoveBinding(this);
}

void YObjectBase::RemoveBindDs(QObject *Sender)
{
    if (!Sender)
        return;
    // Every occurrence: a source named twice in the binding text is listed
    // twice, and none may outlive it here.
    m_bindDsList.removeIf([Sender](const QPointer<QObject> &p) { return !p || p.data() == Sender; });
}

QList<QObject *> YObjectBase::bindDsList() const
{
    QList<QObject *> out;
    for (const QPointer<QObject> &p : m_bindDsList)
        if (p)
            out.append(p.data());
    return out;
}

// ---- per-object settings ----------------------------------------------------

QString YObjectBase::iniSection() const
{
    // Settings are filed under the object's name, so after a rename it reads and writes another
    // section.
    return m_obj ? m_obj->objectName() : QString();
}

QString YObjectBase::getIni(const QString &Ident, const QString &Default) const
{
    return ReadConfigStr(iniSection(), Ident, Default);
}

int YObjectBase::getIni(const QString &Ident, int Default) const
{
    return ReadConfigInt(iniSection(), Ident, Default);
}

bool YObjectBase::getIni(const QString &Ident, bool Default) const
{
    return ReadConfigBool(iniSection(), Ident, Default);
}

float YObjectBase::getIni(const QString &Ident, float Default) const
{
    return ReadConfigFloat(iniSection(), Ident, Default);
}

void YObjectBase::setIni(const QString &Ident, const QString &Value, const QString &Default)
{
    WriteConfigStr(iniSection(), Ident, Value, Default);
}

void YObjectBase::setIni(const QString &Ident, int Value, int Default)
{
    WriteConfigStr(iniSection(), Ident, IntToText(Value), IntToText(Default));
}

void YObjectBase::setIni(const QString &Ident, bool Value, bool Default)
{
    WriteConfigStr(iniSection(), Ident, BoolToText(Value), BoolToText(Default));
}

void YObjectBase::setIni(const QString &Ident, float Value, float Default)
{
    WriteConfigStr(iniSection(), Ident, floatIniText(Value), floatIniText(Default));
}

QString YObjectBase::getMemo(const QString &Ident, const QString &Default) const
{
    // Turns the stored marker back into line breaks; the default goes through the same
    // replacement.
    return ReplaceWithLineBreak(ReadConfigStr(iniSection(), Ident, Default), kMemoBreak);
}

void YObjectBase::setMemo(const QString &Ident, const QString &Value)
{
    WriteConfigStr(iniSection(), Ident, ReplaceCRLF(Value, kMemoBreak), QString());
}

void YObjectBase::LoadConfig()
{
    // Saved user values stay out of the designer, where they would mix with the layout being
    // edited. Call this after the attributes are loaded, because ScaleKeyOf needs the recorded
    // design values to tell which names are scaled.
    if (IsDesignerBuild() || !m_obj)
        return;
    const QStringList lines = ReadConfigSection(iniSection()).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        QString value = raw.trimmed();
        if (value.isEmpty())
            continue;
        QString name;
        SplitFirst(value, QStringLiteral("="), true, name);
        // Sizes and places are saved in design units: they come back at
        // this screen's scale, and follow it when the scale changes.
        double number = 0;
        // With "left" recorded and scale 1.5, "left=40" places the object at 60 and keeps 40 as
        // its design value. A scaled name whose text is not a number goes to SetProperty
        // unchanged, like ordinary settings.
        if (!ScaleKeyOf(name).isEmpty() && TryTextToFloat(value, number))
            ScaledWrite(name, number);
        else
            SetProperty(name, value);
        if (!m_obj)
            return;
    }
}

} // namespace vt::scene
