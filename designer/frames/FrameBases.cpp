/*
 * Carries a shown object into a property frame and the user's edits back to it. An Init or
 * InitYObj call stores the object, asks CanVisible, shows or hides the expander and, if visible,
 * calls UpdateData or UpdateDataCon, where derived frames create bindings with BDPro. Widget
 * handlers then pass the changed member to PropBD, which writes the source, and the after-assign
 * hook reports writes to the shown object through DoOnPropChanged. The handlers do nothing while
 * IsIniting is true, which closing the application also makes it.
 */
#include "designer/frames/FrameBases.h"

#include "foundation/ControlExt.h"
#include "foundation/Lang.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Control.h"
#include "platform/ui/effects/Effect.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"
#include "themes/ProgramConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace vt::frames {

using scene::GetYObjectBase;

// ---- RShownObj ----------------------------------------------------------------

RShownObj RShownObj::Of(QObject *o)
{
    RShownObj s;
    s.object = o;
    return s;
}

// The object member stays unset: a command is described by itself and the action that owns it.
RShownObj RShownObj::Command(QObject *action, scene::TYCommand *cmd)
{
    RShownObj s;
    s.command = cmd;
    s.commandOwner = action;
    return s;
}

RShownObj RShownObj::TreeNode(const QString &text, const QString &kind, QObject *o)
{
    RShownObj s;
    s.isTreeNode = true;
    s.nodeText = text;
    s.nodeKind = kind;
    s.object = o;
    return s;
}

// ---- kinds ----------------------------------------------------------------------

QString KindOf(const QObject *obj)
{
    return obj ? scene::KindRegistry::TypeNameOf(obj) : QString();
}

// An object without a kind matches nothing, not even an empty type name.
bool IsKind(const QObject *obj, const char *typeName)
{
    const QString k = KindOf(obj);
    return !k.isEmpty() && k.compare(QLatin1String(typeName), Qt::CaseInsensitive) == 0;
}

bool IsVisualYObject(const QObject *obj)
{
    return qobject_cast<const ui::Control *>(obj) && scene::IsYObject(const_cast<QObject *>(obj));
}

// ---- TFmBase ----------------------------------------------------------------------

TFmBase::TFmBase(QWidget *parent) : QWidget(parent) {}

TFmBase::~TFmBase() = default;

// Once the application is closing, the flag is raised here and stays up, because the guard in Init
// no longer lowers it. That silences the change handlers while objects are being torn down.
bool TFmBase::IsIniting() const
{
    if (AppClosing.load())
        m_isIniting = true;
    return m_isIniting;
}

// Called after construction, not from the constructor, where the virtual RefreshLang would not
// reach the derived class.
void TFmBase::DoCreate()
{
    RefreshLang();
}

void TFmBase::DoDestroy() {}

void TFmBase::RefreshLang() {}

void TFmBase::Init(const RShownObj &aObj)
{
    m_isIniting = true;
    Shown = aObj;
    Obj = aObj.obj();
    // A guard object lowers the flag on each way out of UpdateData, an exception included;
    // otherwise the frame would ignore all later edits.
    struct Guard {
        TFmBase *self;
        ~Guard()
        {
            if (!AppClosing.load())
                self->m_isIniting = false;
        }
    } guard{this};
    UpdateData(aObj);
}

void TFmBase::UpdateData(const RShownObj &) {}

void TFmBase::UpdateSelection()
{
    if (OnUpdateSelection)
        OnUpdateSelection(Obj);
}

void TFmBase::InvalideDesigner()
{
    if (Host)
        Host->InvalidateDesigner();
}

QString TFmBase::Lang(const QString &ident) const
{
    return GetLang(ident);
}

QString TFmBase::GetLang(const QString &ident, const QString &secname, const QString &realIdent) const
{
    return GetLangText(ident, secname, realIdent);
}

// Splits at commas and keeps empty parts: "a,,b" gives three entries, and an empty text gives a
// list of one empty string, not an empty list.
QStringList TFmBase::GetLangSl(const QString &ident, const QString &secname, const QString &realIdent) const
{
    return GetLangText(ident, secname, realIdent).split(QLatin1Char(','));
}

// Ends a path with one slash so that a file name can be appended. An empty path stays empty, as a
// lone slash would mean the root of the file system.
QString TFmBase::RootPath() const
{
    QString p = CurThemePath();
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// ---- TFmPropBase ------------------------------------------------------------------

TFmPropBase::TFmPropBase(QWidget *parent) : TFmBase(parent), m_form(new QFormLayout(this))
{
    m_form->setContentsMargins(8, 4, 8, 4);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

QString TFmPropBase::Caption() const
{
    return ep ? ep->text() : QString();
}

void TFmPropBase::SetCaption(const QString &text)
{
    if (ep)
        ep->setText(text);
}

bool TFmPropBase::CanVisible(const RShownObj &aObj)
{
    return !aObj.isEmpty();
}

// Unlike TFmBase::Init this does not raise the initialising flag. The bindings block widget
// signals for their own writes, but an UpdateData that sets a widget directly has to block them
// itself, as TFmEfBase does for its trigger list.
void TFmPropBase::Init(const RShownObj &aObj)
{
    Shown = aObj;
    Obj = aObj.obj();
    const bool visible = !aObj.isEmpty() && CanVisible(aObj);
    if (SetVisibleState(visible))
        UpdateData(aObj);
}

bool TFmPropBase::SetVisibleState(bool AShow)
{
    IsEpVisible = false;
    // A frame without an expander still gets its data: the wish is returned as it came, and
    // IsEpVisible stays false.
    if (!ep)
        return AShow;
    if (!AShow) {
        ep->setVisible(false);
        ep->setEnabled(false);
        return false;
    }
    ep->setEnabled(true);
    ep->setVisible(true);
    IsEpVisible = true;
    // Showing never fires the check box's handler (which removes effects).
    ep->setCheckedSilently(true);
    return true;
}

// The full height is stored even for a hidden expander; the expanded minimum is set only while it
// is shown.
void TFmPropBase::SetEpHeight(qreal value)
{
    if (!ep)
        return;
    if (IsEpVisible)
        ep->setExpandedMinimum(int(value));
    ep->setFullHeight(value);
}

// ---- TFmBindBase ------------------------------------------------------------------

TFmBindBase::TFmBindBase(QWidget *parent) : TFmPropBase(parent) {}

bool TFmBindBase::CanVisible(const RShownObj &aObj)
{
    return aObj.obj() != nullptr;
}

// Creates a binding, hooks it to this frame and makes the first copy from source to control.
// Returns null when an end or the list is missing, when Add refuses, or when the paths do not
// resolve, so callers may offer properties that an object lacks.
TBindExpression *TFmBindBase::BDPro(QObject *aControlComponent, const QString &aControlExpression,
                                    QObject *aSourceComponent, const QString &aSourceExpression,
                                    TExpressionDirection aExpressionDirection, TBindConversion aConversion)
{
    if (!aControlComponent || !aSourceComponent || !PropBD)
        return nullptr;
    TBindExpression *b =
        PropBD->Add(aControlComponent, aControlExpression, aSourceComponent, aSourceExpression, aExpressionDirection);
    if (!b)
        return nullptr;
    b->SetConversion(aConversion);
    // The binding belongs to the list, not to the frame. The weak pointer turns its hooks into
    // no-ops if the frame is destroyed first.
    QPointer<TFmBindBase> self(this);
    b->OnAssignedValue = [self](TBindExpression *s, const RAssignValue &rec, const QVariant &v) {
        if (self)
            self->PropOnAssignedValue(s, rec, v);
    };
    b->OnAssigningValue = [self](TBindExpression *s, const RAssignValue &rec, QVariant &v, bool &handled) {
        if (self)
            self->PropOnAssigningValue(s, rec, v, handled);
    };
    // The hooks are set before this, so they see the first copy too. Deleting a failed binding is
    // enough: the list holds it by QPointer, and that entry turns null.
    if (!b->Activate()) {
        delete b; // the property stays unbound
        return nullptr;
    }
    return b;
}

// The fill of a 3D layer's content is a separate object, so an edit of the layer's background must
// be copied into it and the content repainted. For any other shown object this does nothing, so
// the handlers call it without testing the kind.
void TFmBindBase::DoLayer3DChangePaint()
{
    auto *layer = qobject_cast<scene::TVtLayer3D *>(Obj.data());
    if (!layer)
        return;
    scene::YRectangleBase *yrc = scene::AsYRectangleBase(layer);
    scene::TLayer3DContent *content = layer->Content();
    if (!yrc || !content || !yrc->Background())
        return;
    content->fill()->assign(yrc->Background());
    content->repaint();
}

void TFmBindBase::PropOnAssignedValue(TBindExpression *, const RAssignValue &rec, const QVariant &Value)
{
    const QString member = rec.expression.trimmed();
    // Only writes into the shown object itself are reported. Copies into a widget, or into another
    // source such as an effect, have a different component and stop here.
    if (member.isEmpty() || !Obj || rec.component != Obj.data())
        return;
    const QString text = ui::PropertyResolver::toText(Value);
    DoOnPropChanged(Obj, member, text, text);
}

void TFmBindBase::PropOnAssigningValue(TBindExpression *, const RAssignValue &, QVariant &, bool &) {}

void TFmBindBase::DoOnPropChanged(QObject *, const QString &, const QString &, const QString &) {}

void TFmBindBase::notifyPropBD(QObject *Sender, const QString &member)
{
    if (PropBD && Sender)
        PropBD->Notify(Sender, member);
}

// The change handlers share one pattern: leave while initialising, notify the bindings of one
// member, then refresh what depends on it. The variants with "Selection" in their name also call
// UpdateSelection; for values the plain handler already does so.
void TFmBindBase::ValueChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QStringLiteral("Value"));
    UpdateSelection();
    DoLayer3DChangePaint();
}

void TFmBindBase::ValueSelectionChanged(QObject *Sender)
{
    ValueChanged(Sender);
}

void TFmBindBase::CheckChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QStringLiteral("IsChecked"));
    DoLayer3DChangePaint();
}

void TFmBindBase::CheckSelectionChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QStringLiteral("IsChecked"));
    UpdateSelection();
    DoLayer3DChangePaint();
}

// Unlike the handlers for values, checks and colours, the text handlers do not refresh a 3D layer.
void TFmBindBase::TextChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QStringLiteral("Text"));
}

void TFmBindBase::TextSelectionChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QStringLiteral("Text"));
    UpdateSelection();
}

void TFmBindBase::ColorChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QStringLiteral("Color"));
    DoLayer3DChangePaint();
}

void TFmBindBase::ItemIndexChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QStringLiteral("ItemIndex"));
    DoLayer3DChangePaint();
}

void TFmBindBase::SrcChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QStringLiteral("Src"));
    DoLayer3DChangePaint();
}

// The empty member stands for all members, so one handler serves widgets whatever member they are
// bound by.
void TFmBindBase::CommChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QString());
    DoLayer3DChangePaint();
}

void TFmBindBase::CommSelectionChanged(QObject *Sender)
{
    if (IsIniting())
        return;
    notifyPropBD(Sender, QString());
    UpdateSelection();
    DoLayer3DChangePaint();
}

// ---- TFmEfBase --------------------------------------------------------------------

TFmEfBase::TFmEfBase(QWidget *parent)
    : TFmBindBase(parent), swEnabled(new QCheckBox), cbTrigger(new QComboBox), m_lbEnabled(new QLabel),
      m_lbTrigger(new QLabel)
{
    FormLayout()->addRow(m_lbEnabled, swEnabled);
    FormLayout()->addRow(m_lbTrigger, cbTrigger);
    connect(swEnabled, &QCheckBox::toggled, this, [this] { CheckChanged(swEnabled); });
    // The trigger has no binding: its texts are turned into list indexes by TriggerIndex, and back
    // by cbTriggerChange.
    connect(cbTrigger, &QComboBox::currentIndexChanged, this, &TFmEfBase::cbTriggerChange);
}

QString TFmEfBase::efClassType() const
{
    return QStringLiteral("TEffect");
}

// Besides answering, this stores the effect found in ef, which UpdateData needs. The first effect
// whose registered name equals efClassType wins; a class derived from it has another name and does
// not match.
bool TFmEfBase::CanVisible(const RShownObj &)
{
    if (!ycon)
        return false;
    const QString cls = efClassType();
    for (ui::Effect *e : ycon->efList())
        if (ui::ClassRegistry::instance().nameOf(e).compare(cls, Qt::CaseInsensitive) == 0) {
            ef = e;
            return true;
        }
    return false;
}

bool TFmEfBase::Init(scene::YControlBase *aYcon)
{
    ycon = aYcon;
    // Cleared before the search, so the effect of the control shown before is not kept when this
    // one has none.
    ef = nullptr;
    Obj = aYcon ? aYcon->obj() : nullptr;
    Shown = RShownObj::Of(Obj);
    const bool visible = aYcon && CanVisible(Shown);
    SetVisibleState(visible);
    // Obj stays the control, while UpdateData gets the effect. Writes into the effect therefore do
    // not reach DoOnPropChanged through the base hook.
    if (visible)
        UpdateData(RShownObj::Of(ef));
    return visible;
}

// Ignores case and outer spaces, so " ismouseover=TRUE " gives 1. A trigger it does not know gives
// 0, the same as none.
int TFmEfBase::TriggerIndex(const QString &trigger)
{
    const QString t = trigger.trimmed();
    if (t.compare(QLatin1String("IsMouseOver=true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (t.compare(QLatin1String("IsMouseOver=false"), Qt::CaseInsensitive) == 0)
        return 2;
    return 0;
}

void TFmEfBase::UpdateData(const RShownObj &aObj)
{
    TFmBindBase::UpdateData(aObj);
    if (!ef)
        return;
    {
        // Without the block, showing an unknown trigger as index 0 could run cbTriggerChange and
        // erase its text. So it survives until the user picks another entry.
        const QSignalBlocker block(cbTrigger);
        cbTrigger->setCurrentIndex(TriggerIndex(ef->trigger()));
    }
    BDPro(swEnabled, QStringLiteral("IsChecked"), ef, QStringLiteral("Enabled"));
}

// The inverse of TriggerIndex. The numbers must also keep step with the order in which RefreshLang
// adds the entries.
void TFmEfBase::cbTriggerChange(int index)
{
    if (IsIniting() || !ef)
        return;
    switch (index) {
    case 1: ef->setTrigger(QStringLiteral("IsMouseOver=true")); break;
    case 2: ef->setTrigger(QStringLiteral("IsMouseOver=false")); break;
    default: ef->setTrigger(QString()); break;
    }
}

void TFmEfBase::RefreshLang()
{
    TFmBindBase::RefreshLang();
    m_lbEnabled->setText(Lang(QStringLiteral("Enabled")));
    swEnabled->setAccessibleName(Lang(QStringLiteral("Enabled")));
    m_lbTrigger->setText(Lang(QStringLiteral("Trigger")));
    // Clearing and refilling the list moves its index, which would otherwise rewrite the effect's
    // trigger. The choice is put back afterwards; on the first call the index is -1 and becomes 0.
    const QSignalBlocker block(cbTrigger);
    const int index = cbTrigger->currentIndex();
    cbTrigger->clear();
    cbTrigger->addItems({Lang(QStringLiteral("None")), Lang(QStringLiteral("Mouse moves in")),
                         Lang(QStringLiteral("Mouse moves out"))});
    cbTrigger->setCurrentIndex(std::max(0, index));
}

// ---- TFmYObjBase ------------------------------------------------------------------

TFmYObjBase::TFmYObjBase(QWidget *parent) : TFmBindBase(parent) {}

bool TFmYObjBase::CanVisible(const RShownObj &aObj)
{
    return aObj.obj() && scene::IsYObject(aObj.obj());
}

void TFmYObjBase::InitYObj(QObject *aObj)
{
    Obj = aObj;
    Shown = RShownObj::Of(aObj);
    // Both are reset first, so a hidden frame keeps no pointer to the former object, and set again
    // before UpdateData, which may rely on them.
    yobj = nullptr;
    com = nullptr;
    const bool visible = aObj && CanVisible(Shown);
    if (SetVisibleState(visible) && aObj) {
        yobj = GetYObjectBase(aObj);
        com = aObj;
        UpdateData(Shown);
    }
}

void TFmYObjBase::PropOnAssignedValue(TBindExpression *Sender, const RAssignValue &rec, const QVariant &Value)
{
    TFmBindBase::PropOnAssignedValue(Sender, rec, Value);
}

void TFmYObjBase::PropOnAssigningValue(TBindExpression *Sender, const RAssignValue &rec, QVariant &Value,
                                       bool &Handled)
{
    TFmBindBase::PropOnAssigningValue(Sender, rec, Value, Handled);
}

// ---- TFmYConBase ------------------------------------------------------------------

TFmYConBase::TFmYConBase(QWidget *parent) : TFmYObjBase(parent) {}

bool TFmYConBase::CanVisible(const RShownObj &aObj)
{
    return IsVisualYObject(aObj.obj());
}

// Replaces the base version for visual objects: it calls UpdateDataCon with the typed control, not
// UpdateData. If a derived CanVisible accepts an object that is no control, the expander shows but
// con and yobj stay null and no data is loaded.
void TFmYConBase::InitYObj(QObject *aObj)
{
    Obj = aObj;
    Shown = RShownObj::Of(aObj);
    yobj = nullptr;
    con = nullptr;
    const bool visible = aObj && CanVisible(Shown);
    if (SetVisibleState(visible)) {
        if (auto *c = qobject_cast<ui::Control *>(aObj)) {
            con = c;
            yobj = GetYObjectBase(c);
            UpdateDataCon(c);
        }
    }
}

void TFmYConBase::UpdateDataCon(ui::Control *) {}

} // namespace vt::frames
