/*
 * Turns the selected object into a filled panel and carries renames and effect changes back to it.
 * InitAllFM drives the work: it empties the shared bindings, lets showHeader work out the name,
 * the type and the behaviour pointers, makes or reuses the registered frames and refills them, and
 * last switches the tabs on or off. AddEffect ends by running InitAllFM again, while unchecking an
 * effect just clears the frame concerned. m_isIniting marks a refill, during which edits of the
 * name box are ignored. Frame slots follow the registry lists, so one index means the same class
 * in both.
 */
#include "designer/frames/Propertys.h"

#include "designer/frames/FrameRegistry.h"
#include "datasources/DataSource.h"
#include "foundation/Lang.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/effects/Effect.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtImage.h"
#include "scene/controls/VtViewPager.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vt::frames {

namespace {

// Hands back two things: the scroll area and, through list, the layout inside it. The layout
// starts with a single stretch as its last item, which keeps the expanders packed at the top;
// makeExpander relies on that item being there.
QScrollArea *makeScrollBox(QVBoxLayout **list)
{
    auto *box = new QScrollArea;
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *l = new QVBoxLayout(inner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    l->addStretch(1);
    box->setWidget(inner);
    *list = l;
    return box;
}

QWidget *tabPage(QWidget *content, QWidget *top = nullptr)
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    if (top)
        l->addWidget(top);
    l->addWidget(content, 1);
    return page;
}

// Compares the registered class name instead of casting, so an effect of a derived class does not
// count as its base class. Case is ignored.
bool isExactly(const ui::Effect *e, const QString &cls)
{
    return ui::ClassRegistry::instance().nameOf(e).compare(cls, Qt::CaseInsensitive) == 0;
}

} // namespace

TFmPropertys::TFmPropertys(IFramesHost *host, QWidget *parent)
    : QWidget(parent), PropBD(new TBindingsList(this)), pnObjInfo(new QWidget), plIcon(new QLabel),
      edtName(new QLineEdit), edtType(new QLineEdit), tbc(new QTabWidget), btAddEffect(new QPushButton),
      pmEffects(new QMenu(this)), m_host(host), m_lbName(new QLabel), m_lbType(new QLabel)
{
    resize(250, 486);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    pnObjInfo->setFixedHeight(60);
    auto *head = new QGridLayout(pnObjInfo);
    head->setContentsMargins(4, 4, 4, 4);
    plIcon->setFixedSize(32, 32);
    plIcon->setAlignment(Qt::AlignCenter);
    edtType->setEnabled(false);
    head->addWidget(plIcon, 0, 0, 2, 1);
    head->addWidget(m_lbName, 0, 1);
    head->addWidget(edtName, 0, 2);
    head->addWidget(m_lbType, 1, 1);
    head->addWidget(edtType, 1, 2);
    // Screen readers name the two boxes after their labels.
    m_lbName->setBuddy(edtName);
    m_lbType->setBuddy(edtType);
    l->addWidget(pnObjInfo);

    sboxProp = makeScrollBox(&m_propList);
    sboxEff = makeScrollBox(&m_effList);
    sboxEvent = makeScrollBox(&m_eventList);
    auto *addRow = new QWidget;
    addRow->setFixedHeight(50);
    auto *addLayout = new QHBoxLayout(addRow);
    addLayout->addStretch(1);
    addLayout->addWidget(btAddEffect);
    addLayout->addStretch(1);
    tabProp = tabPage(sboxProp);
    tabEff = tabPage(sboxEff, addRow);
    tabEvent = tabPage(sboxEvent);
    tbc->addTab(tabProp, QString());
    tbc->addTab(tabEff, QString());
    tbc->addTab(tabEvent, QString());
    tbc->tabBar()->setFixedHeight(22);
    l->addWidget(tbc, 1);

    connect(edtName, &QLineEdit::editingFinished, this, [this] { edtNameChange(); });
    connect(btAddEffect, &QPushButton::clicked, this, &TFmPropertys::btAddEffectClick);
    // A double click on the Event tab matches neither branch and does nothing. The page is
    // compared, not the index, so the order of the tabs may change freely.
    connect(tbc->tabBar(), &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        if (tbc->widget(index) == tabProp)
            tabPropDblClick();
        else if (tbc->widget(index) == tabEff)
            tabEffDblClick();
    });
    // One empty slot per registered class. InitFm and InitEfFm fill a slot the first time an
    // object is shown and find the frame there afterwards.
    m_frames.assign(PropertyFrameClasses().size(), nullptr);
    m_efFrames.assign(EffectFrameClasses().size(), nullptr);
    RefreshLang();
    InitAllFM(RShownObj());
}

TFmPropertys::~TFmPropertys()
{
    // No binding may outlive the frames or point at the objects they show.
    PropBD->Clear();
    // DoDestroy goes to the frames that were really made; slots still null belong to classes that
    // were not needed yet.
    for (TFmPropBase *f : m_frames)
        if (f)
            f->DoDestroy();
    for (TFmEfBase *f : m_efFrames)
        if (f)
            f->DoDestroy();
}

void TFmPropertys::RefreshLang()
{
    m_lbType->setText(Lang(QStringLiteral("Type")));
    m_lbName->setText(Lang(QStringLiteral("Name")));
    tbc->setTabText(tbc->indexOf(tabProp), Lang(QStringLiteral("Property")));
    tbc->setTabText(tbc->indexOf(tabEff), Lang(QStringLiteral("Effect")));
    tbc->setTabText(tbc->indexOf(tabEvent), Lang(QStringLiteral("Event")));
    btAddEffect->setText(Lang(QStringLiteral("Add Effect...")));
}

// The theme path with a closing slash, so a relative name can be appended directly: "themes/a"
// gives "themes/a/". An empty path stays empty, since a lone slash would mean the root of the file
// system.
QString TFmPropertys::RootPath() const
{
    QString p = CurThemePath();
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// ---- showing an object ------------------------------------------------------------

void TFmPropertys::InitAllFM(const RShownObj &AObj)
{
    // The behaviour pointers are dropped together with the old object and looked up again in
    // showHeader. Objects without a behaviour, such as commands, therefore leave them null.
    m_shown = AObj;
    m_yobj = nullptr;
    m_ycon = nullptr;
    // Nothing is refilled on this path: the bindings go, the header and tabs are hidden, and the
    // frames keep their last contents unseen.
    if (AObj.isEmpty()) {
        PropBD->Clear();
        pnObjInfo->hide();
        tbc->hide();
        return;
    }
    // From here until the function is left, edtNameChange returns at once, so filling the panel
    // cannot be taken for a rename. Painting is held back too, which spares the user the
    // half-filled states in between.
    m_isIniting = true;
    setUpdatesEnabled(false);
    // The old bindings must go before the first frame is refilled. Otherwise a box taking the new
    // object's value could still write it into the object shown before.
    PropBD->Clear();
    // The destructor restores both states however the function is left, by its end or by an
    // exception. Without it a failing frame would leave the panel frozen and deaf to renames.
    struct Finally {
        TFmPropertys *self;
        ~Finally()
        {
            self->m_isIniting = false;
            self->setUpdatesEnabled(true);
            self->plIcon->update();
        }
    } finally{this};

    if (m_host)
        plIcon->setPixmap(m_host->SelectedNodeIcon().pixmap(16, 16));
    // Must run before the effect frames are filled: it sets m_ycon, which the choice below and
    // InitEfFm depend on.
    showHeader();

    for (size_t i = 0; i < m_frames.size(); ++i)
        InitFm(i);
    if (m_ycon) {
        InitAllEffectsFm();
    } else {
        // No effect frame keeps an effect of an object shown before.
        for (TFmEfBase *f : m_efFrames)
            if (f) {
                f->SetIniting(true);
                f->Init(nullptr);
                f->SetIniting(false);
            }
    }
    if (m_events) {
        m_events->SetIniting(true);
        m_events->Init(m_shown);
        m_events->SetIniting(false);
        if (m_events->ep)
            m_events->ep->setExpanded(true);
    }

    // A command has neither events nor effects here. The Property tab is made current first, so
    // the panel does not stay on a page that is about to be hidden.
    const bool isCommand = m_shown.cmd() != nullptr;
    if (isCommand)
        tbc->setCurrentWidget(tabProp);
    tbc->setTabVisible(tbc->indexOf(tabEvent), !isCommand);
    // Effects need a real control. A group node of the tree is excluded even when it carries a
    // control as its object.
    const bool isControl = qobject_cast<ui::Control *>(m_shown.obj()) && !m_shown.isTreeNode;
    tbc->setTabVisible(tbc->indexOf(tabEff), isControl);
    pnObjInfo->show();
    tbc->show();
}

// Works out the header texts and, on the way, m_nameEditable, m_yobj and m_ycon. The order of the
// tests matters: a tree node is recognised before its object is looked at, and special classes
// come before the general case, which would otherwise show their class and object names.
void TFmPropertys::showHeader()
{
    QObject *o = m_shown.obj();
    QString name, type;
    m_nameEditable = false;
    if (m_shown.isTreeNode) {
        name = m_shown.nodeText;
        type = Lang(m_shown.nodeKind);
    } else if (scene::TYCommand *c = m_shown.cmd()) {
        // The comparison ignores case and outer blanks, so " Script " is also shown as "Script
        // function". Other commands show their own translated word.
        name = c->cmd.trimmed().compare(QLatin1String("script"), Qt::CaseInsensitive) == 0
                   ? Lang(QStringLiteral("Script function"))
                   : Lang(c->cmd);
        type = Lang(QStringLiteral("Command"));
    } else if (qobject_cast<TvtThemeInfo *>(o)) {
        name = Lang(QStringLiteral("Theme"));
        type = Lang(QStringLiteral("Theme Information"));
    } else if (auto *sp = qobject_cast<TSettingPage *>(o)) {
        name = sp->Caption;
        type = Lang(ui::bareClassName(o->metaObject()));
        m_nameEditable = true;
    } else if (o) {
        name = o->objectName();
        const QString kind = KindOf(o);
        const QString cls = kind.isEmpty() ? ui::bareClassName(o->metaObject()) : kind;
        // A wallpaper image named "layout" that is not a page counts as the layout. It gets its
        // own type text, and its name is locked further down.
        const bool isLayout = qobject_cast<scene::TvtWallpaperImage *>(o) && !qobject_cast<scene::TvtPage *>(o) &&
                              name.compare(QLatin1String("layout"), Qt::CaseInsensitive) == 0;
        if (qobject_cast<scene::TvtPage *>(o) || cls.compare(QLatin1String("Tvtpage"), Qt::CaseInsensitive) == 0)
            type = Lang(QStringLiteral("page"));
        else if (isLayout)
            type = Lang(QStringLiteral("layout"));
        else
            type = Lang(cls);
        m_nameEditable = !isLayout;
        m_yobj = scene::GetYObjectBase(o);
        m_ycon = qobject_cast<scene::YControlBase *>(m_yobj.data());
    }
    // The branch for setting pages above fills just the texts, so the behaviour is looked up here
    // for them. This also covers a setting page that arrives as a tree node.
    if (qobject_cast<TSettingPage *>(o)) {
        m_yobj = scene::GetYObjectBase(o);
        m_ycon = qobject_cast<scene::YControlBase *>(m_yobj.data());
    }
    const QSignalBlocker block(edtName);
    edtName->setText(name);
    edtName->setReadOnly(!m_nameEditable);
    edtName->setEnabled(m_nameEditable);
    edtType->setText(type);
}

// Gives a new frame its links to the host and the panel. It has to run before DoCreate, so that a
// frame can already use them while it sets itself up. The bindings list goes to frames that can
// bind.
void TFmPropertys::prepareFrame(TFmBase *frame)
{
    frame->Host = m_host;
    frame->OnUpdateTreeNodeByObj = OnUpdateTreeNodeByObj;
    frame->OnUpdateSelection = OnUpdateSelection;
    if (auto *b = qobject_cast<TFmBindBase *>(frame))
        b->PropBD = PropBD;
}

// Wraps a frame in an expander, puts that at the end of the list and links the two both ways: the
// expander holds the frame as content, and the frame reaches its expander through ep.
TExpander *TFmPropertys::makeExpander(QVBoxLayout *into, TFmPropBase *frame, bool expanded, bool withCheck)
{
    auto *ep = new TExpander;
    ep->setObjectName(frame->objectName());
    ep->setContent(frame);
    ep->setExpanded(expanded);
    ep->setShowCheck(withCheck);
    ep->setFullHeight(frame->sizeHint().height() + 30);
    // below the expanders made before it, above the closing stretch
    into->insertWidget(into->count() - 1, ep);
    connect(ep, &TExpander::headerPressed, this, [this, ep] { EpMouseDown(ep); });
    frame->ep = ep;
    return ep;
}

// Makes the frame on the first call for this index, then refills it on every call. InitAllFM walks
// the indexes upwards, so the order in which expanders are added equals the registry order.
TFmPropBase *TFmPropertys::InitFm(size_t index)
{
    const TFrameClass &cls = PropertyFrameClasses().at(index);
    TFmPropBase *frame = m_frames[index];
    if (!frame) {
        frame = cls.create();
        prepareFrame(frame);
        frame->DoCreate();
        makeExpander(m_propList, frame, cls.expanded, false);
        frame->RefreshLang();
        m_frames[index] = frame;
    }
    // Set again at each refill, because the panel's callbacks are public members and may be
    // assigned after the frame was made.
    frame->OnUpdateTreeNodeByObj = OnUpdateTreeNodeByObj;
    frame->OnUpdateSelection = OnUpdateSelection;
    frame->SetIniting(true);
    QObject *o = m_shown.obj();
    // Frames for behaviours get the object itself when it has a behaviour or is a wallpaper image.
    // In all other cases, tree nodes included, the frame receives the whole shown record and
    // decides from that.
    auto *yf = qobject_cast<TFmYObjBase *>(frame);
    if (yf && !m_shown.isTreeNode && o && (scene::IsYObject(o) || qobject_cast<scene::TvtWallpaperImage *>(o)))
        yf->InitYObj(o);
    else
        frame->Init(m_shown);
    frame->SetIniting(false);
    return frame;
}

TFmEfBase *TFmPropertys::InitEfFm(size_t index)
{
    const TFrameClass &cls = EffectFrameClasses().at(index);
    TFmEfBase *frame = m_efFrames[index];
    if (!frame) {
        // The cast is unchecked, so each class in EffectFrameClasses must create a TFmEfBase. A
        // registry entry of another kind would break here without any message.
        frame = static_cast<TFmEfBase *>(cls.create());
        prepareFrame(frame);
        frame->DoCreate();
        TExpander *ep = makeExpander(m_effList, frame, true, true);
        // EfEpOnCheckChange receives just the expander and finds the effect frame again through
        // this tag.
        ep->setTagObject(frame);
        // Checking the box is ignored, since effects are added through AddEffect. Unchecking
        // removes the effect.
        connect(ep, &TExpander::checkChanged, this, [this, ep](bool checked) {
            if (!checked)
                EfEpOnCheckChange(ep);
        });
        frame->RefreshLang();
        m_efFrames[index] = frame;
    }
    frame->SetIniting(true);
    frame->Init(m_ycon);
    frame->SetIniting(false);
    return frame;
}

void TFmPropertys::InitAllEffectsFm()
{
    for (size_t i = 0; i < m_efFrames.size(); ++i)
        InitEfFm(i);
}

// Takes a frame made elsewhere and sets it up like the panel's own frames. Null and the frame
// already in use are ignored, so a repeated call adds no second expander. The frame is not filled
// here; that happens at the next InitAllFM.
void TFmPropertys::SetEventsFrame(TFmPropBase *frame)
{
    if (!frame || m_events == frame)
        return;
    m_events = frame;
    prepareFrame(frame);
    frame->DoCreate();
    TExpander *ep = makeExpander(m_eventList, frame, true, false);
    // The Event tab is this one frame: a header would only fold every event
    // row away.
    ep->headerButton()->hide();
    frame->RefreshLang();
}

// ---- effects ----------------------------------------------------------------------

QStringList TFmPropertys::MissingEffectClasses() const
{
    QStringList out;
    if (!m_ycon)
        return out;
    const QList<ui::Effect *> present = m_ycon->efList();
    for (const QString &cls : EffectClassOrder()) {
        bool has = false;
        for (const ui::Effect *e : present)
            has = has || isExactly(e, cls);
        if (!has)
            out << cls;
    }
    return out;
}

void TFmPropertys::btAddEffectClick()
{
    // Emptied before the test below, so entries made for an earlier object cannot stay in the
    // menu.
    pmEffects->clear();
    if (!m_ycon)
        return;
    const QStringList missing = MissingEffectClasses();
    if (missing.isEmpty()) {
        if (m_host)
            m_host->ShowMessage(Lang(QStringLiteral("No more effects")));
        return;
    }
    for (const QString &cls : missing) {
        QAction *a = pmEffects->addAction(Lang(EffectMenuText(cls)));
        a->setData(cls);
        connect(a, &QAction::triggered, this, [this, cls] { AddEffect(cls); });
    }
    pmEffects->popup(btAddEffect->mapToGlobal(QPoint(0, btAddEffect->height() + 5)));
}

// Creates the effect, makes it a child of the control, enters it in the behaviour's list and
// refills the panel. Each check comes before the object is changed, so a false result leaves the
// control as it was.
bool TFmPropertys::AddEffect(const QString &className)
{
    if (!m_ycon || className.trimmed().isEmpty())
        return false;
    ui::Control *c = m_ycon->con();
    if (!c)
        return false;
    QObject *made = ui::ClassRegistry::instance().create(ui::ClassCategory::Effect, className.trimmed(),
                                                        m_ycon->yOwner());
    // The cast gives null both when nothing was created and when the class is no effect. Deleting
    // a null pointer does nothing, so one branch serves both cases.
    auto *ef = qobject_cast<ui::Effect *>(made);
    if (!ef) {
        delete made;
        return false;
    }
    ef->setParent(c);
    // An effect whose picture replaces the control's painting goes first;
    // one that adds a layer beside it (glow, shadow, reflection) last.
    const bool replacesPaint = ef->paintStyle() == ui::EffectStyles(ui::EffectStyle::DisablePaint);
    if (replacesPaint)
        ef->bringToFront();
    m_ycon->AddEffect(ef, replacesPaint);
    // The object stays the same, but its effect frame must now take up the new effect and bind to
    // it.
    InitAllFM(m_shown);
    return true;
}

void TFmPropertys::EfEpOnCheckChange(TExpander *expander)
{
    if (!expander)
        return;
    auto *frame = qobject_cast<TFmEfBase *>(expander->tagObject());
    if (!frame || !frame->ef)
        return;
    // The order matters: the effect is switched off and taken from the behaviour's list while it
    // still exists, and the frame lets go of it before the delete. Deleting first would leave the
    // list with a pointer to freed memory.
    ui::Effect *ef = frame->ef;
    ef->setEnabled(false);
    if (frame->ycon)
        frame->ycon->RemoveEffect(ef);
    frame->ef = nullptr;
    delete ef;
    frame->SetVisibleState(false);
}

// ---- expanders and tabs -----------------------------------------------------------

void TFmPropertys::EpMouseDown(TExpander *expander)
{
    if (!expander)
        return;
    expander->toggle();
    if (expander->isExpanded())
        expander->update();
}

// Folds or unfolds all expanders of a tab together. The tag starts at 0, so the first call sets it
// to 1 and folds, the second sets it back to 0 and unfolds. Hidden and disabled expanders keep
// their state, and expanders nested inside a frame are not touched.
void TFmPropertys::toggleAll(QScrollArea *box, int &tag)
{
    tag = tag ? 0 : 1;
    for (TExpander *ep : box->widget()->findChildren<TExpander *>(QString(), Qt::FindDirectChildrenOnly))
        if (ep->isEnabled() && !ep->isHidden())
            ep->setExpanded(tag == 0);
}

void TFmPropertys::tabPropDblClick()
{
    toggleAll(sboxProp, m_propTag);
}

void TFmPropertys::tabEffDblClick()
{
    toggleAll(sboxEff, m_effTag);
}

// ---- rename -----------------------------------------------------------------------

bool TFmPropertys::edtNameChange()
{
    if (m_isIniting || !m_nameEditable)
        return false;
    QObject *o = m_shown.obj();
    if (!o)
        return false;
    const QString text = edtName->text();
    // A setting page shows its Caption, which is free text: it is stored as typed, without the
    // loader's name check.
    if (auto *sp = qobject_cast<TSettingPage *>(o)) {
        if (sp->Caption == text)
            return true;
        sp->Caption = text;
        if (OnUpdateTreeNodeByObj)
            OnUpdateTreeNodeByObj(o);
        return true;
    }
    if (!qobject_cast<ui::Control *>(o) && !qobject_cast<TvtDataSource *>(o))
        return false;
    // The edit also finishes when the box merely loses the focus. An unchanged name ends here,
    // before a check that could find the name already in use by this very object.
    if (text == o->objectName())
        return true;
    QString error;
    TThemeLoader *loader = m_host ? m_host->ThemeLoader() : nullptr;
    // With a loader the rename goes through it, so its lists follow. Without one the static
    // variant renames the object alone.
    const bool ok = loader ? loader->RenameYObject(o, text, &error)
                           : TThemeLoader::RenameUnlisted(o, text, &error);
    if (!ok) {
        {
            // The old name is put back before the message appears. Should the message take the
            // focus and finish the edit again, the text then equals the object's name and no
            // second attempt is made.
            const QSignalBlocker block(edtName);
            edtName->setText(o->objectName());
        }
        if (m_host)
            m_host->ShowMessage(error);
        return false;
    }
    if (OnUpdateTreeNodeByObj)
        OnUpdateTreeNodeByObj(o);
    return true;
}

// ---- state ------------------------------------------------------------------------

QStringList TFmPropertys::VisibleFrames() const
{
    QStringList out;
    for (int i = 0; i < m_propList->count(); ++i)
        if (auto *ep = qobject_cast<TExpander *>(m_propList->itemAt(i)->widget()))
            if (!ep->isHidden() && ep->content())
                out << ep->content()->objectName();
    return out;
}

QStringList TFmPropertys::VisibleEffectFrames() const
{
    QStringList out;
    for (int i = 0; i < m_effList->count(); ++i)
        if (auto *ep = qobject_cast<TExpander *>(m_effList->itemAt(i)->widget()))
            if (!ep->isHidden() && ep->content())
                out << ep->content()->objectName();
    return out;
}

// Searches property frames, then effect frames, then the events frame, and returns the first whose
// object name matches with case. A class whose frame has not been made yet gives null.
TFmPropBase *TFmPropertys::Frame(const QString &className) const
{
    for (TFmPropBase *f : m_frames)
        if (f && f->objectName() == className)
            return f;
    for (TFmEfBase *f : m_efFrames)
        if (f && f->objectName() == className)
            return f;
    if (m_events && m_events->objectName() == className)
        return m_events;
    return nullptr;
}

} // namespace vt::frames
