// The chain of bases every property frame derives from:
//
//   TFmBase      the shown object, the initialising guard, the main form's
//                two refresh callbacks, language lookups
//   TFmPropBase  the hosting expander and the visibility rule CanVisible
//   TFmBindBase  the shared bindings list and the change handlers
//   TFmEfBase    the edited effect of the shown object ("Enabled", "Trigger")
//   TFmYObjBase  the shown theme object's behaviour
//   TFmYConBase  the shown visual control
//
// A frame is made once per program run and then only shown, hidden and
// refilled for each shown object; its bindings live in the panel's one
// bindings list, which the panel empties before it shows the next object.
// While a frame fills its controls IsIniting() is true and every change
// handler does nothing; once the designer begins to close (AppClosing) it
// stays true for good, so no edit reaches an object any more.
#pragma once

#include "designer/frames/Bindings.h"
#include "designer/frames/FrameWidgets.h"
#include "designer/frames/FramesHost.h"
#include "platform/ui/Control.h"
#include "platform/ui/effects/Effect.h"
#include "scene/YControlBase.h"
#include "scene/YObjectBase.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;

namespace vt::scene {
class TYCommand;
} // namespace vt::scene

namespace vt::frames {

// What the panel shows: a component (theme object, data source, page,
// theme background, theme information, setting page), a command of the
// action editor, or a group node of the theme tree.
struct RShownObj
{
    QPointer<QObject> object;
    vt::scene::TYCommand *command = nullptr;
    QPointer<QObject> commandOwner; // the action holding the command
    bool isTreeNode = false;
    QString nodeText;
    QString nodeKind; // the node's tag text ("datasources", "settings" ...)

    static RShownObj Of(QObject *o);
    static RShownObj Command(QObject *action, vt::scene::TYCommand *cmd);
    static RShownObj TreeNode(const QString &text, const QString &kind, QObject *o = nullptr);

    QObject *obj() const { return object.data(); }
    // The command while its action exists.
    vt::scene::TYCommand *cmd() const { return commandOwner ? command : nullptr; }
    bool isEmpty() const { return !object && !cmd() && !isTreeNode; }
};

using TObjNotify = std::function<void(QObject *obj)>;

class TFmBase : public QWidget
{
    Q_OBJECT

public:
    explicit TFmBase(QWidget *parent = nullptr);
    ~TFmBase() override;

    bool IsIniting() const;
    void SetIniting(bool on) { m_isIniting = on; }

    // Called once after construction; the base calls RefreshLang.
    virtual void DoCreate();
    virtual void DoDestroy();
    // Sets every visible text of the frame from the language table.
    virtual void RefreshLang();
    // Shows an object: here with the guard, from TFmPropBase on by the
    // visibility rule (the panel sets the guard around it).
    virtual void Init(const RShownObj &aObj);
    // Fills the controls from the object and makes its bindings.
    virtual void UpdateData(const RShownObj &aObj);

    void UpdateSelection();
    void InvalideDesigner();
    QString Lang(const QString &ident) const;
    QString GetLang(const QString &ident, const QString &secname = QStringLiteral("Lang"),
                    const QString &realIdent = QString()) const;
    // A translated comma-separated text, one list item per part.
    QStringList GetLangSl(const QString &ident, const QString &secname = QStringLiteral("Lang"),
                          const QString &realIdent = QString()) const;
    QString RootPath() const;

    QPointer<QObject> Obj;
    RShownObj Shown;
    TObjNotify OnUpdateTreeNodeByObj;
    TObjNotify OnUpdateSelection;
    IFramesHost *Host = nullptr;

private:
    mutable bool m_isIniting = false;
};

class TFmPropBase : public TFmBase
{
    Q_OBJECT

public:
    explicit TFmPropBase(QWidget *parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString &text);

    // Whether the frame applies to the object.
    virtual bool CanVisible(const RShownObj &aObj);
    void Init(const RShownObj &aObj) override;
    // Shows or hides the expander; answers AShow.
    bool SetVisibleState(bool AShow);
    void SetEpHeight(qreal value);

    // The rows of the frame (label, control) below whatever the base put.
    QFormLayout *FormLayout() const { return m_form; }

    QPointer<TExpander> ep;
    bool IsEpVisible = false;

private:
    QFormLayout *m_form;
};

class TFmBindBase : public TFmPropBase
{
    Q_OBJECT

public:
    explicit TFmBindBase(QWidget *parent = nullptr);

    bool CanVisible(const RShownObj &aObj) override;

    // One two-way binding in PropBD, made and activated only when both
    // components are given; a binding that does not resolve is dropped and
    // the control keeps what it shows.
    TBindExpression *BDPro(QObject *aControlComponent, const QString &aControlExpression, QObject *aSourceComponent,
                           const QString &aSourceExpression,
                           TExpressionDirection aExpressionDirection = TExpressionDirection::Bidirectional,
                           TBindConversion aConversion = TBindConversion::Auto);
    void DoLayer3DChangePaint();

    // After a binding assigned a value: a value written into the shown
    // object reaches DoOnPropChanged.
    virtual void PropOnAssignedValue(TBindExpression *Sender, const RAssignValue &rec, const QVariant &Value);
    // Before a binding assigns: may change the value or veto (Handled).
    virtual void PropOnAssigningValue(TBindExpression *Sender, const RAssignValue &rec, QVariant &Value,
                                      bool &Handled);
    virtual void DoOnPropChanged(QObject *aComp, const QString &aPropName, const QString &aOldValue,
                                 const QString &aNewValue);
    // Shows again the rows that apply now (frames made of rows).
    virtual void RefreshRows() {}

    // Change handlers; each does nothing while IsIniting().
    void ValueChanged(QObject *Sender);
    void ValueSelectionChanged(QObject *Sender);
    void CheckChanged(QObject *Sender);
    void CheckSelectionChanged(QObject *Sender);
    void TextChanged(QObject *Sender);
    void TextSelectionChanged(QObject *Sender);
    void ColorChanged(QObject *Sender);
    void ItemIndexChanged(QObject *Sender);
    void SrcChanged(QObject *Sender);
    void CommChanged(QObject *Sender);
    void CommSelectionChanged(QObject *Sender);

    QPointer<TBindingsList> PropBD;

protected:
    void notifyPropBD(QObject *Sender, const QString &member);
};

class TFmEfBase : public TFmBindBase
{
    Q_OBJECT

public:
    explicit TFmEfBase(QWidget *parent = nullptr);

    // The registered class name of the edited effect ("TGlowEffect"); an
    // effect counts only when its class is exactly this one.
    virtual QString efClassType() const;
    bool CanVisible(const RShownObj &aObj) override;
    // Shows the frame for an object's control behaviour; true when it
    // applies (the first effect of the class in list order becomes ef).
    bool Init(vt::scene::YControlBase *aYcon);
    void UpdateData(const RShownObj &aObj) override;
    void RefreshLang() override;

    // The trigger list: 0 none, 1 "IsMouseOver=true", 2 "IsMouseOver=false".
    static int TriggerIndex(const QString &trigger);

    QPointer<vt::ui::Effect> ef;
    QPointer<vt::scene::YControlBase> ycon;
    QCheckBox *swEnabled = nullptr;
    QComboBox *cbTrigger = nullptr;

private:
    void cbTriggerChange(int index);
    QLabel *m_lbEnabled = nullptr;
    QLabel *m_lbTrigger = nullptr;
};

class TFmYObjBase : public TFmBindBase
{
    Q_OBJECT

public:
    explicit TFmYObjBase(QWidget *parent = nullptr);

    bool CanVisible(const RShownObj &aObj) override;
    // The theme-object Init: the panel calls it for theme objects (and the
    // theme and page backgrounds).
    virtual void InitYObj(QObject *aObj);
    void PropOnAssignedValue(TBindExpression *Sender, const RAssignValue &rec, const QVariant &Value) override;
    void PropOnAssigningValue(TBindExpression *Sender, const RAssignValue &rec, QVariant &Value,
                              bool &Handled) override;

    QPointer<vt::scene::YObjectBase> yobj;
    QPointer<QObject> com;
};

class TFmYConBase : public TFmYObjBase
{
    Q_OBJECT

public:
    explicit TFmYConBase(QWidget *parent = nullptr);

    bool CanVisible(const RShownObj &aObj) override;
    void InitYObj(QObject *aObj) override;
    // Fills the controls from the shown control; empty here.
    virtual void UpdateDataCon(vt::ui::Control *aCon);

    QPointer<vt::ui::Control> con;
};

// Kinds of objects as the frames tell them apart.
// The type name of a theme object's kind ("Text", "Image", "DateTimeData"),
// empty for anything else.
QString KindOf(const QObject *obj);
bool IsKind(const QObject *obj, const char *typeName);
// A control that is a theme object (every kind of the component box).
bool IsVisualYObject(const QObject *obj);

} // namespace vt::frames
