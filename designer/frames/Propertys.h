// The property panel: the right-hand pane of the designer's main form.
//
// It shows whatever the user selected (a theme object, a data source, the
// theme information, a setting page, a group node of the theme tree, or a
// command of the action editor): a header with an icon, the name and the
// type, and the tabs "Property", "Effect" and "Event". The Property tab
// holds one expander per property frame, the Effect tab one per effect
// class under the "Add Effect..." button, the Event tab the events frame.
// Frames are made once, at first use, and then only shown, hidden and
// refilled; all of them share the one bindings list PropBD, which the panel
// empties before it shows the next object and when it goes.
//
// Renaming checks the new name: an identifier (a letter of any script or
// "_", then letters, digits or "_") that no other object, command target or
// data source of the theme uses, without case; the theme loader's lists
// follow the new name.
#pragma once

#include "designer/frames/Bindings.h"
#include "designer/frames/FrameBases.h"
#include "designer/frames/FramesHost.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

namespace vt::frames {

class TFmPropertys : public QWidget
{
    Q_OBJECT

public:
    explicit TFmPropertys(IFramesHost *host, QWidget *parent = nullptr);
    ~TFmPropertys() override;

    // Shows an object; an empty one hides the header and the tabs.
    void InitAllFM(const RShownObj &AObj);
    void InitAllFM(QObject *AObj) { InitAllFM(RShownObj::Of(AObj)); }
    void RefreshLang();

    // ---- effects --------------------------------------------------------
    // "Add Effect...": the menu of the effect classes the object lacks, or
    // the message "No more effects"; the menu pops up under the button.
    void btAddEffectClick();
    // The class names "Add Effect..." offers now, in menu order.
    QStringList MissingEffectClasses() const;
    // Adds an effect of the class to the shown object (OnAddEfMenuItemClick);
    // false when there is no control behaviour or the class cannot be made.
    bool AddEffect(const QString &className);
    // The check box of an effect expander was unchecked: its effect goes.
    void EfEpOnCheckChange(TExpander *expander);

    // ---- expanders and tabs ---------------------------------------------
    void EpMouseDown(TExpander *expander);
    void tabPropDblClick();
    void tabEffDblClick();

    // ---- rename ---------------------------------------------------------
    // The name box's edit finished; false (with a message, the box showing
    // the old name) when the name is refused.
    bool edtNameChange();

    // The events frame of the Event tab (made by the action editor).
    void SetEventsFrame(TFmPropBase *frame);

    QString RootPath() const;

    // ---- state, for the main form and tests -----------------------------
    const RShownObj &Shown() const { return m_shown; }
    vt::scene::YObjectBase *yobj() const { return m_yobj; }
    vt::scene::YControlBase *ycon() const { return m_ycon; }
    bool IsIniting() const { return m_isIniting; }
    // The frames made so far, in panel order (null where not made yet).
    const std::vector<TFmPropBase *> &PropertyFrames() const { return m_frames; }
    const std::vector<TFmEfBase *> &EffectFrames() const { return m_efFrames; }
    // Class names of the frames shown now, top to bottom.
    QStringList VisibleFrames() const;
    QStringList VisibleEffectFrames() const;
    TFmPropBase *Frame(const QString &className) const;

    TBindingsList *PropBD;
    TObjNotify OnUpdateTreeNodeByObj;
    TObjNotify OnUpdateSelection;

    QWidget *pnObjInfo;
    QLabel *plIcon;
    QLineEdit *edtName;
    QLineEdit *edtType;
    QTabWidget *tbc;
    QWidget *tabProp;
    QWidget *tabEff;
    QWidget *tabEvent;
    QPushButton *btAddEffect;
    QMenu *pmEffects;

private:
    TFmPropBase *InitFm(size_t index);
    TFmEfBase *InitEfFm(size_t index);
    void InitAllEffectsFm();
    TExpander *makeExpander(QVBoxLayout *into, TFmPropBase *frame, bool expanded, bool withCheck);
    void prepareFrame(TFmBase *frame);
    void showHeader();
    void toggleAll(QScrollArea *box, int &tag);

    IFramesHost *m_host;
    RShownObj m_shown;
    QPointer<vt::scene::YObjectBase> m_yobj;
    QPointer<vt::scene::YControlBase> m_ycon;
    bool m_isIniting = false;
    bool m_nameEditable = false;
    std::vector<TFmPropBase *> m_frames;
    std::vector<TFmEfBase *> m_efFrames;
    QPointer<TFmPropBase> m_events;
    QScrollArea *sboxProp;
    QScrollArea *sboxEff;
    QScrollArea *sboxEvent;
    QVBoxLayout *m_propList;
    QVBoxLayout *m_effList;
    QVBoxLayout *m_eventList;
    QLabel *m_lbName;
    QLabel *m_lbType;
    int m_propTag = 0;
    int m_effTag = 0;
};

} // namespace vt::frames
