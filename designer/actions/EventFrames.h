// The Event tab of the property panel: one row per event of the shown
// object (an event names the action it runs), or the theme's OnLoad and
// OnBeforeLoad for the theme information. Each row has a box with the
// theme's actions and a go button that shows the action, or makes one for
// the event and opens the target picker for it.
#pragma once

#include "designer/frames/FrameBases.h"

#include <QPointer>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;

namespace designer::actions {

class TFmAEvent : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString EventName READ EventName)
    Q_PROPERTY(QString EventValue READ EventValue WRITE SetEventValue)

public:
    explicit TFmAEvent(QWidget *parent = nullptr);

    // aObj: the object whose event property is edited (a behaviour object,
    // or the theme loader).
    void Init(QObject *aObj, const QString &aObjName, const QString &aEvName, const QString &aEvValue);
    QString EventName() const { return FEventName; }
    QString EventValue() const { return FEventValue; }
    void SetEventValue(const QString &v);
    void cedtChange();
    void sbtgoClick();

    QLabel *lbname() const { return m_lbname; }
    QComboBox *cedt() const { return m_cedt; }
    QToolButton *sbtgo() const { return m_sbtgo; }
    QObject *obj() const { return m_obj.data(); }
    QString objName;
    bool IsIniting = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString FEventName;
    QString FEventValue;
    QPointer<QObject> m_obj;
    QLabel *m_lbname;
    QComboBox *m_cedt;
    QToolButton *m_sbtgo;
};

// The go button of an event box: shows the action the box names (the
// action panel selects it), or, for an empty box, the action named
// defaultName when there is one; otherwise makes the action (named by the
// box, else defaultName) and opens the target picker for it. `bind` gets
// the name the box holds from now on, before the action is made. False
// when nothing was shown or made.
bool GoToEventAction(const QString &boxText, const QString &eventValue, const QString &defaultName,
                     const std::function<void(const QString &name)> &bind);

class TFmEvents : public vt::frames::TFmPropBase
{
    Q_OBJECT

public:
    static constexpr int RowCount = 21;

    explicit TFmEvents(QWidget *parent = nullptr);
    bool CanVisible(const vt::frames::RShownObj &aObj) override;
    void UpdateData(const vt::frames::RShownObj &aObj) override;
    void RefreshLang() override;

    // The object was renamed: a new action of its events is named after
    // its new name.
    void ObjectRenamed(QObject *obj);
    // The rows shown now, in event order.
    std::vector<TFmAEvent *> VisibleRows() const;
    const std::vector<TFmAEvent *> &evList() const { return m_rows; }

private:
    std::vector<TFmAEvent *> m_rows;
};

} // namespace designer::actions
