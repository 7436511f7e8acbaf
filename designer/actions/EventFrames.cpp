/*
 * Shows which action an object's events run and lets the user change or create it.
 * TFmEvents::UpdateData hands events out to a fixed pool of TFmAEvent rows and hides the rest. A
 * row copies its box text into the event property through cedtChange as the text changes, while
 * its go button hands over to GoToEventAction, which drives the action panel. IsIniting and signal
 * blockers keep the code's own filling of a box from being written back as an edit.
 */
#include "designer/actions/EventFrames.h"

#include "designer/actions/ActionHost.h"
#include "designer/actions/FmAction.h"
#include "foundation/Lang.h"
#include "foundation/ValueText.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace designer::actions {

// ---- one event ------------------------------------------------------------------

TFmAEvent::TFmAEvent(QWidget *parent) : QWidget(parent)
{
    IsIniting = true;
    // TFmEvents::UpdateData multiplies its row count by this same 71 to size the frame, so the two
    // numbers must change together.
    setFixedHeight(71);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 2, 4, 2);
    m_lbname = new QLabel(this);
    m_lbname->setObjectName(QStringLiteral("lbname"));
    col->addWidget(m_lbname);
    auto *row = new QHBoxLayout;
    m_cedt = new QComboBox(this);
    m_cedt->setObjectName(QStringLiteral("cedt"));
    m_cedt->setEditable(true);
    // In an editable combo box the inner line edit gets the mouse events, so a double click has to
    // be caught there and not on the box.
    m_cedt->lineEdit()->installEventFilter(this);
    m_sbtgo = new QToolButton(this);
    m_sbtgo->setObjectName(QStringLiteral("sbtgo"));
    m_sbtgo->setText(QStringLiteral(">"));
    m_sbtgo->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_cedt, 1);
    row->addWidget(m_sbtgo);
    col->addLayout(row);
    connect(m_cedt, &QComboBox::currentTextChanged, this, [this] { cedtChange(); });
    connect(m_sbtgo, &QToolButton::clicked, this, [this] { sbtgoClick(); });
    IsIniting = false;
}

bool TFmAEvent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cedt->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        sbtgoClick();
        // The double click is consumed, so the line edit does not also select the word under the
        // cursor.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFmAEvent::Init(QObject *aObj, const QString &aObjName, const QString &aEvName, const QString &aEvValue)
{
    const QString evName = aEvName.trimmed();
    const QString evValue = aEvValue.trimmed();
    objName = aObjName;
    // The object name becomes the front part of a new action's name, so "My Button" is kept as
    // "My_Button". ObjectRenamed applies the same replacement.
    objName.replace(QLatin1Char(' '), QLatin1Char('_'));
    IsIniting = true;
    m_obj = aObj;
    {
        // Adding the first item to an empty combo box makes it current, so without the blocker the
        // first action's name would be announced as a change. Setting the event's own value last
        // replaces that automatic choice.
        const QSignalBlocker block(m_cedt);
        m_cedt->clear();
        IActionHost *host = ActionHost();
        if (TThemeLoader *loader = host ? host->ThemeLoader() : nullptr)
            for (const auto &a : loader->actions())
                m_cedt->addItem(a->name);
        m_cedt->setCurrentText(evValue);
    }
    FEventValue = evValue;
    FEventName = evName;
    m_lbname->setText(Lang(evName));
    m_cedt->setAccessibleName(Lang(evName));
    m_cedt->lineEdit()->setAccessibleName(Lang(evName));
    IsIniting = false;
}

// Updates the cached value and the box but leaves the object's property alone; writing the
// property is the job of cedtChange. The early return also leaves the box untouched when a typed
// trailing space trims back to the value already held.
void TFmAEvent::SetEventValue(const QString &v)
{
    if (v == FEventValue)
        return;
    FEventValue = v;
    if (m_cedt->currentText() != v) {
        // Without the blocker the new text would re-enter cedtChange. A pasted " foo " gets here
        // as "foo" and the box is rewritten to match.
        const QSignalBlocker block(m_cedt);
        m_cedt->setCurrentText(v);
    }
}

void TFmAEvent::cedtChange()
{
    if (IsIniting)
        return;
    const QString value = m_cedt->currentText().trimmed();
    SetEventValue(value);
    // m_obj is a QPointer, so it reads null once the object is destroyed and a late edit then
    // changes just the row.
    if (m_obj)
        vt::ui::SetPropertyByPath(m_obj, FEventName, value);
}

void TFmAEvent::sbtgoClick()
{
    if (!m_obj)
        return;
    GoToEventAction(m_cedt->currentText(), FEventValue, objName + UpperFirstChar(FEventName, false),
                    [this](const QString &name) {
                        // Changing the box text is what stores the name in the object, because the
                        // signal runs cedtChange. The SetEventValue call after it leaves the
                        // cached value equal to the box even when no signal came.
                        if (m_cedt->currentText() != name)
                            m_cedt->setCurrentText(name);
                        SetEventValue(m_cedt->currentText().trimmed());
                    });
}

bool GoToEventAction(const QString &boxText, const QString &eventValue, const QString &defaultName,
                     const std::function<void(const QString &name)> &bind)
{
    TFmAction *panel = ActionPanel();
    if (!panel)
        return false;
    QString name;
    if (!boxText.trimmed().isEmpty()) {
        // The search goes by the stored value, which a row keeps equal to its trimmed box text.
        // The box text itself serves to name a new action when the search fails.
        if (panel->SelectAction(eventValue))
            return true;
        name = boxText.trimmed();
    } else {
        name = defaultName;
        if (panel->SelectAction(name)) {
            // The event was empty: it now runs the action found.
            if (bind)
                bind(name);
            return true;
        }
    }
    if (name.trimmed().isEmpty())
        return false;
    if (bind)
        bind(name);
    // SelectAction opens the action area by itself, but the path that creates an action does not
    // pass through it, so the area is opened here.
    if (IActionHost *host = ActionHost())
        host->ExpandActionArea();
    // The new action must be selected, because sbtAddCmdClick opens the target picker for
    // whichever action is selected in the list.
    panel->CreateAction(name, true);
    panel->sbtAddCmdClick();
    return true;
}

// ---- the frame ----------------------------------------------------------------------

TFmEvents::TFmEvents(QWidget *parent) : TFmPropBase(parent)
{
    setObjectName(QStringLiteral("TFmEvents"));
    auto *col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    FormLayout()->addRow(col);
    // The rows are built once and reused for whatever object is shown. Events past RowCount get no
    // row, as UpdateData stops there.
    for (int i = 0; i < RowCount; ++i) {
        auto *r = new TFmAEvent(this);
        r->hide();
        col->addWidget(r);
        m_rows.push_back(r);
    }
}

bool TFmEvents::CanVisible(const vt::frames::RShownObj &aObj)
{
    if (aObj.cmd() || aObj.isTreeNode)
        return false;
    return qobject_cast<TvtThemeInfo *>(aObj.obj()) || vt::scene::GetYObjectBase(aObj.obj());
}

void TFmEvents::UpdateData(const vt::frames::RShownObj &aObj)
{
    TFmPropBase::UpdateData(aObj);
    setUpdatesEnabled(false);
    for (TFmAEvent *r : m_rows)
        r->hide();
    int count = 0;
    QObject *o = aObj.obj();
    if (vt::scene::YObjectBase *yo = aObj.cmd() ? nullptr : vt::scene::GetYObjectBase(o)) {
        for (const QString &ev : yo->Events()) {
            if (count >= RowCount)
                break;
            QVariant v;
            vt::ui::GetPropertyByPath(yo, ev, v);
            TFmAEvent *r = m_rows[size_t(count++)];
            // The row edits the behaviour object found by GetYObjectBase, which is also what
            // ObjectRenamed compares with, and not the shown object as such.
            r->Init(yo, yo->name(), ev, v.toString());
            r->show();
        }
    } else if (qobject_cast<TvtThemeInfo *>(o)) {
        IActionHost *host = ActionHost();
        if (TThemeLoader *loader = host ? host->ThemeLoader() : nullptr) {
            // The theme's two events are stored in the loader and not in the theme information
            // object, so the loader is the row's target.
            m_rows[0]->Init(loader, QStringLiteral("Theme"), QStringLiteral("OnLoad"), loader->FOnLoad);
            m_rows[1]->Init(loader, QStringLiteral("Theme"), QStringLiteral("OnBeforeLoad"), loader->FOnBeforeLoad);
            m_rows[0]->show();
            m_rows[1]->show();
            count = 2;
        }
    }
    setUpdatesEnabled(true);
    // The height follows the rows in use: the theme's two events give 142, and an object without
    // events gives 0.
    SetEpHeight(count * 71);
}

void TFmEvents::RefreshLang()
{
    TFmPropBase::RefreshLang();
    SetCaption(Lang(QStringLiteral("Event")));
}

void TFmEvents::ObjectRenamed(QObject *obj)
{
    vt::scene::YObjectBase *yo = vt::scene::GetYObjectBase(obj);
    if (!yo)
        return;
    QString name = yo->name();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    // Only the default name for a future action changes; events already bound keep the action name
    // they hold.
    for (TFmAEvent *r : m_rows)
        if (r->obj() == yo)
            r->objName = name;
}

std::vector<TFmAEvent *> TFmEvents::VisibleRows() const
{
    std::vector<TFmAEvent *> out;
    for (TFmAEvent *r : m_rows)
        if (!r->isHidden())
            out.push_back(r);
    return out;
}

} // namespace designer::actions
