/*
 * Builds the property frames that edit one command of an action. Static tables describe each
 * frame: one lists the rows to build, the other ties a row's control to a key in the command's
 * dictionary. UpdateData points the frame at a command and InitParams fills the controls from it;
 * a change by the user comes back through ParamChanged, which writes the dictionary and, where the
 * command's row or bar depends on the value, has the action panel redraw it. The initing flag
 * keeps the filling from being written back. The target, property name and script function need
 * more than a table, so their frames override these steps.
 */
#include "designer/actions/CmdFrames.h"

#include "datasources/DataSource.h"
#include "designer/actions/ActionHost.h"
#include "designer/actions/ActionModel.h"
#include "designer/actions/FmAction.h"
#include "designer/actions/ScriptFunctions.h"
#include "themes/ProgramConfig.h"
#include "foundation/Paths.h"
#include "foundation/Lang.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "scene/Actions.h"
#include "themes/ThemeLoader.h"

#include <QComboBox>
#include <QIcon>
#include <QFileInfo>
#include <QEvent>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>

namespace designer::actions {

using vt::frames::RShownObj;
using vt::frames::TFrameRow;
using vt::frames::TFrameRows;
using vt::frames::TRowPush;
using vt::frames::TRowWidget;

namespace {

// The script frame created last, for ScriptFrame(). It reads as null once that frame is deleted.
QPointer<TFmCmdScript> g_scriptFrame;

// Every row's change reaches the frame's ParamChanged (the row builder
// keeps the frame silent while it fills).
void rowChanged(vt::frames::TFmBindBase &frame, QWidget *control)
{
    if (auto *f = qobject_cast<TFmCmdBase *>(&frame))
        f->ParamChanged(control);
}

// List rows pass 0, 100, 1, 0 merely to reach the items argument.
TFrameRow row(const char *name, const char *label, TRowWidget widget, double min = 0, double max = 100,
              double step = 1, int decimals = 0, const char *items = "")
{
    TFrameRow r;
    r.name = QString::fromLatin1(name);
    r.label = QString::fromLatin1(label);
    r.widget = widget;
    r.min = min;
    r.max = max;
    r.step = step;
    r.decimals = decimals;
    r.items = QString::fromLatin1(items);
    r.push = TRowPush::None;
    r.handler = rowChanged;
    return r;
}

// `renew` marks a value that the command's row or bar depends on; ParamChanged then calls UpdateCm
// after writing it.
TParamRow param(const char *control, const char *key, TParamForm form, const char *def, bool renew = false)
{
    TParamRow p;
    p.control = QString::fromLatin1(control);
    p.key = QString::fromLatin1(key);
    p.form = form;
    p.def = QString::fromLatin1(def);
    p.renewRow = renew;
    return p;
}

TParamRow indexParam(const char *control, const char *key, const char *def, int offset, int unreadable = -1)
{
    TParamRow p = param(control, key, TParamForm::Index, def);
    p.offset = offset;
    p.unreadable = unreadable;
    return p;
}

// The choices are the texts stored in the dictionary and must stand in the same order as the items
// of the list they belong to.
TParamRow choiceParam(const char *control, const char *key, const char *def, QStringList choices)
{
    TParamRow p = param(control, key, TParamForm::Choice, def);
    p.choices = std::move(choices);
    return p;
}

// The dictionary stores the position in this list, not the text. An item put in the middle would
// change the meaning of every later number in existing themes; new ones belong at the end.
const char *const InterItems = "No Animation,Linear,Accelerate,Accelerate 2x,Accelerate 3x,Accelerate 4x,"
                               "Accelerate 0.8x,Accelerate 5x,Accelerate slow,Elastic,Back,Bounce";
// One text with three uses: the items of the list, the values stored in the dictionary and the
// file names of the pictures. Renaming an entry changes all three.
const char *const TransitionEffects = "Fade,FlashFade,Blur,Ripple,Wave,Water,Dissolve,Wiggle,Circle,Pixelate,Crumple,"
                                      "Magnify,Drop,Bright,Slide,Swirl";

// ---- the common frame -----------------------------------------------------------

const TFrameRows &cmdRows()
{
    // The target row has no entry in cmdParams: TFmCmd fills it and writes it itself, since the
    // target is a field of the command as well as a dictionary key.
    static const TFrameRows rows = {
        row("edtTg", "Target", TRowWidget::EditList),
        row("spbDelay", "Delay(sec)", TRowWidget::Spin, 0, 999999, 0.1, 2),
        row("swAutoSaveState", "Auto Save State", TRowWidget::Switch),
    };
    return rows;
}

const TParamRows &cmdParams()
{
    // Static because the frames keep pointers to the single entries, so the table has to outlive
    // them and must not be changed after it is built.
    static const TParamRows p = {
        param("spbDelay", "delay", TParamForm::Float, "0", true),
        param("swAutoSaveState", "autoSave", TParamForm::Bool, "false", true),
    };
    return p;
}

// ---- the animating commands' own rows ----------------------------------------------

const TFrameRows &aniRows()
{
    // The delay appears here as well as in the common frame; TFmCmdAniBase hides this one.
    static const TFrameRows rows = {
        row("combInter", "Animation", TRowWidget::List, 0, 100, 1, 0, InterItems),
        row("combAniPos", "Animate occurs", TRowWidget::List, 0, 100, 1, 0, "Begin,End,Begin&End"),
        row("spbDur", "Duration(sec)", TRowWidget::Spin, 0, 20, 0.1, 2),
        row("spbDelay", "Delay(sec)", TRowWidget::Spin, 0, 999999, 0.1, 2),
    };
    return rows;
}

const TFrameRows &aniOptionRows()
{
    static const TFrameRows rows = {
        row("swAutoReverse", "Auto reverse", TRowWidget::Switch),
        row("swHideOnFinish", "Hide on finish", TRowWidget::Switch),
        row("swInverse", "Inverse", TRowWidget::Switch),
        row("swLoop", "Loop", TRowWidget::Switch),
        row("swWait", "Wait for finish", TRowWidget::Switch),
        row("swiof", "Inverse on finish", TRowWidget::Switch),
    };
    return rows;
}

const TParamRows &aniParams()
{
    // The option switches are listed here although their rows are added later. A control is looked
    // up by name when it is filled, so the order of building does not matter. Duration and delay
    // renew the row because the bar's width and left edge come from them.
    static const TParamRows p = {
        indexParam("combInter", "interpolation", "0", -1),
        indexParam("combAniPos", "animationType", "1", 0),
        param("spbDur", "duration", TParamForm::Float, "0.3", true),
        param("spbDelay", "delay", TParamForm::Float, "0", true),
        param("swAutoReverse", "autoReverse", TParamForm::Bool, "false"),
        param("swHideOnFinish", "hideOnFinish", TParamForm::Bool, "false"),
        param("swInverse", "inverse", TParamForm::Bool, "false"),
        param("swLoop", "loop", TParamForm::Bool, "false"),
        param("swWait", "wait", TParamForm::Bool, "false"),
        param("swiof", "inverseOnFinish", TParamForm::Bool, "false"),
    };
    return p;
}

// ---- the frames' own rows ------------------------------------------------------------

const QStringList MoveModes = {"move", "inc_move", "left1body", "right1body", "up1body", "down1body"};

// The items pair with MoveModes by position: the third, "Move left 1 body", is stored as
// "left1body". TFmCmdMove also relies on the first two being the modes that take coordinates.
const TFrameRows &moveRows()
{
    static const TFrameRows rows = {
        row("combMode", "Move mode", TRowWidget::List, 0, 100, 1, 0,
            "Move to position,Incremental Move,Move left 1 body,Move right 1 body,Move up 1 body,Move down 1 body"),
        row("spbX", "Left", TRowWidget::Spin, -9999999, 9999999),
        row("spbY", "Top", TRowWidget::Spin, -9999999, 9999999),
    };
    return rows;
}

const TParamRows &moveParams()
{
    // The default is the second mode, so a command without a "mode" key is an incremental move.
    static const TParamRows p = {
        choiceParam("combMode", "mode", "inc_move", MoveModes),
        param("spbX", "x", TParamForm::Int, "0"),
        param("spbY", "y", TParamForm::Int, "0"),
    };
    return p;
}

const TFrameRows &rotationRows()
{
    static const TFrameRows rows = [] {
        // The box takes angles up to 99999 either way; CommandFrameClasses narrows the track
        // beside it to one turn each way.
        TFrameRow angle = row("spbX", "Rotation Angle", TRowWidget::SpinTrack, -99999, 99999);
        return TFrameRows{angle, row("swAddup", "Add up angle", TRowWidget::Switch)};
    }();
    return rows;
}

const TParamRows &rotationParams()
{
    static const TParamRows p = {
        param("spbX", "angle", TParamForm::Int, "45"),
        param("swAddup", "addUp", TParamForm::Bool, "true"),
    };
    return p;
}

const TFrameRows &scaleRows()
{
    static const TFrameRows rows = {
        row("spbX", "Scale Percent(%)", TRowWidget::Spin, 0, 99999),
        row("combDirection", "Direction", TRowWidget::List, 0, 100, 1, 0, "Center,Top,Bottom,Left,Right"),
    };
    return rows;
}

const TParamRows &scaleParams()
{
    // The direction is stored as the item's own position, from 0 for Center to 4 for Right.
    static const TParamRows p = {
        param("spbX", "size", TParamForm::Int, "100"),
        indexParam("combDirection", "direction", "0", 0),
    };
    return p;
}

const TFrameRows &resizeRows()
{
    static const TFrameRows rows = {
        row("combMode", "Mode", TRowWidget::List, 0, 100, 1, 0, "Resize,Incremental Resize"),
        row("spbX", "Width", TRowWidget::Spin, 0, 9999999),
        row("spbY", "Height", TRowWidget::Spin, 0, 9999999),
    };
    return rows;
}

const TParamRows &resizeParams()
{
    // A command without a "mode" key counts as incremental, the second item, although "Resize"
    // stands first in the list.
    static const TParamRows p = {
        choiceParam("combMode", "mode", "inc_resize", {"resize", "inc_resize"}),
        param("spbX", "w", TParamForm::Int, "0"),
        param("spbY", "h", TParamForm::Int, "0"),
    };
    return p;
}

const TFrameRows &moveZRows()
{
    static const TFrameRows rows = {
        row("spbz", "Z axis", TRowWidget::SpinTrack, -999999, 999999),
        row("swAddup", "Add up value", TRowWidget::Switch),
    };
    return rows;
}

const TParamRows &moveZParams()
{
    static const TParamRows p = {
        param("spbz", "z_axis", TParamForm::Int, "0"),
        param("swAddup", "addUp", TParamForm::Bool, "true"),
    };
    return p;
}

const TFrameRows &flipRows()
{
    // The angle's control is "spbx" in small letters, unlike "spbX" in the rotation frame. The
    // parameter table and the SetTrackRange call have to spell it the same way, or the row is not
    // found.
    static const TFrameRows rows = {
        row("combDirection", "Direction", TRowWidget::List, 0, 100, 1, 0, "Vert 3D Flip,Horz 3D Flip"),
        row("spbx", "Flip3D Angle", TRowWidget::SpinTrack, -999999, 999999),
        row("swAddup", "Add up angle", TRowWidget::Switch),
    };
    return rows;
}

const TParamRows &flipParams()
{
    static const TParamRows p = {
        indexParam("combDirection", "direction", "0", 0, 0),
        param("spbx", "angle", TParamForm::Int, "45"),
        param("swAddup", "addUp", TParamForm::Bool, "true"),
    };
    return p;
}

const TFrameRows &visibleRows()
{
    static const TFrameRows rows = {
        row("combMode", "Visibility", TRowWidget::List, 0, 100, 1, 0, "Show,Hide,Switch"),
        row("lboxTE", "Transition Effect", TRowWidget::List, 0, 100, 1, 0, TransitionEffects),
    };
    return rows;
}

const TParamRows &visibleParams()
{
    // The effects are split from the same text that fills the list, so items and stored values
    // cannot drift apart. They are stored untranslated.
    static const TParamRows p = {
        choiceParam("combMode", "mode", "switch", {"show", "hide", "switch"}),
        choiceParam("lboxTE", "transitionEffect", "Fade",
                    QString::fromLatin1(TransitionEffects).split(QLatin1Char(','))),
    };
    return p;
}

// The theme's own commands: the page to go to, counted from 1 as the tree
// shows pages (the command counts from 0), and the theme to change to.
const TFrameRows &goPageRows()
{
    static const TFrameRows rows = {
        row("spbPage", "Page", TRowWidget::Spin, 1, 999),
        row("swAnimate", "Animate", TRowWidget::Switch),
    };
    return rows;
}

const TParamRows &goPageParams()
{
    static const TParamRows p = [] {
        // The box shows the stored index plus one: pageIndex 0 appears as page 1, and page 4 is
        // stored as 3. The box starts at 1, so it cannot produce a negative index.
        TParamRow page = param("spbPage", "pageIndex", TParamForm::Int, "0");
        page.offset = -1;
        return TParamRows{page, param("swAnimate", "animate", TParamForm::Bool, "true")};
    }();
    return p;
}

const TFrameRows &changeThemeRows()
{
    static const TFrameRows rows = {row("edtTheme", "Theme", TRowWidget::Edit)};
    return rows;
}

const TParamRows &changeThemeParams()
{
    static const TParamRows p = {param("edtTheme", "themeName", TParamForm::Text, "")};
    return p;
}

const TFrameRows &changePropertyRows()
{
    static const TFrameRows rows = {
        row("cedtName", "Property name", TRowWidget::EditList),
        row("edtv", "Property value", TRowWidget::Edit),
    };
    return rows;
}

const TParamRows &changePropertyParams()
{
    // Both renew the row, since CommandRowText shows the property and its value.
    static const TParamRows p = {
        param("cedtName", "property", TParamForm::Text, "", true),
        param("edtv", "value", TParamForm::Text, "", true),
    };
    return p;
}

const TFrameRows &scriptRows()
{
    // There is no parameter table for this row: the function's name is the command's target, which
    // TFmCmdScript reads and writes itself.
    static const TFrameRows rows = {row("cedtFun", "Function name", TRowWidget::EditList)};
    return rows;
}

// The spin box and its track show one value: a change of either moves the
// other.
void mirrorTrack(vt::frames::TRowBuilder &b, QWidget *control)
{
    for (const auto &built : b.Rows()) {
        if (!built.track)
            continue;
        auto *spin = built.control;
        if (control == built.track) {
            // Without the block, setting the box would report a change of its own and write the
            // value a second time, rounded to the box's decimals.
            const QSignalBlocker block(spin);
            spin->setProperty("value", built.track->value());
        } else if (control == spin) {
            const QSignalBlocker block(built.track);
            built.track->setValue(spin->property("value").toDouble());
        }
    }
}

} // namespace

// ---- the base -----------------------------------------------------------------------

TFmCmdBase::TFmCmdBase(TCmdFrameSpec spec, QWidget *parent) : TFmBindBase(parent), m_spec(std::move(spec))
{
    setObjectName(m_spec.name);
    if (m_spec.rows)
        addRows(*m_spec.rows, m_spec.params);
}

// May be called several times; rows and parameters add up. An animating frame calls it for its own
// rows, the shared animation rows and the option switches. Pass null when the rows have no
// parameters or a table given elsewhere covers them.
void TFmCmdBase::addRows(const TFrameRows &rows, const TParamRows *params)
{
    m_builder.Build(*this, rows);
    if (params)
        for (const TParamRow &p : *params)
            m_params.push_back(&p);
}

// A track and its box belong to one row, so either finds the parameter under the box's name. Null
// means that the table does not cover the control.
const TParamRow *TFmCmdBase::paramOf(const QWidget *control) const
{
    for (const auto &built : m_builder.Rows()) {
        if (built.control != control && built.track != control)
            continue;
        const QString name = built.control->objectName();
        for (const TParamRow *p : m_params)
            if (p->control == name)
                return p;
    }
    return nullptr;
}

void TFmCmdBase::setRowVisible(const QString &name, bool on)
{
    for (const auto &built : m_builder.Rows())
        if (built.control->objectName() == name) {
            built.label->setVisible(on);
            built.field->setVisible(on);
        }
}

bool TFmCmdBase::CanVisible(const RShownObj &aObj)
{
    const vt::scene::TYCommand *c = aObj.cmd();
    if (!c)
        return false;
    // The command's name is lower-cased before the comparison, so a key in the frame's description
    // must be written in small letters: "changeProperty" finds "changeproperty". An empty key fits
    // any command.
    return m_spec.key.isEmpty() || c->cmd.trimmed().toLower() == m_spec.key;
}

// Switches the frame to another object. The frame keeps bare pointers to the command and its
// dictionary, so it has to be updated before a shown command is deleted.
void TFmCmdBase::UpdateData(const RShownObj &aObj)
{
    // The earlier state is put back instead of plain false, so an update inside a larger filling
    // does not end the silence too soon.
    const bool was = IsIniting();
    SetIniting(true);
    // Cleared before anything can throw or return without a command, so that later changes are not
    // written to the command shown before.
    cm = nullptr;
    pm = nullptr;
    try {
        TFmBindBase::UpdateData(aObj);
        SetCaption(Lang(m_spec.caption));
        if (vt::scene::TYCommand *c = aObj.cmd()) {
            cm = c;
            pm = &c->params;
            InitParams();
        }
    } catch (...) {
    }
    // Reached after an exception too. Otherwise the frame would stay silent and ignore the user's
    // changes from then on.
    SetIniting(was);
}

void TFmCmdBase::RefreshLang()
{
    TFmBindBase::RefreshLang();
    SetCaption(Lang(m_spec.caption));
    m_builder.RefreshLang(*this);
    // Each control is named after its row, as a screen reader reads it.
    for (const auto &built : m_builder.Rows()) {
        built.control->setAccessibleName(Lang(built.row->label));
        if (built.track)
            built.track->setAccessibleName(Lang(built.row->label));
    }
}

void TFmCmdBase::InitParams()
{
    if (!pm)
        return;
    // A parameter whose control this frame does not have is skipped. The track is set after the
    // box is read, because only the box is filled from the dictionary.
    for (const TParamRow *p : m_params)
        if (QWidget *c = m_builder.Control(p->control)) {
            ReadParam(*p, pm, c);
            mirrorTrack(m_builder, c);
        }
}

void TFmCmdBase::ParamChanged(QWidget *control)
{
    if (IsIniting() || !pm)
        return;
    // Done before reading, so that the box already holds the new value if it has to stand in for
    // the track below.
    mirrorTrack(m_builder, control);
    const TParamRow *p = paramOf(control);
    if (!p)
        return;
    // Read from what changed: a track bar keeps the fraction its box rounds.
    QWidget *source = control;
    // The control that changed may lack the member this kind of parameter is read from; the row's
    // main control is read then.
    if (!vt::frames::TBindingsList::ControlMember(source, ParamMember(p->form)).isValid())
        source = m_builder.Control(p->control);
    // When WriteParam answers false the key is taken out, so that no old value stays behind.
    if (!WriteParam(*p, pm, source))
        pm->remove(p->key);
    if (p->renewRow)
        UpdateCm();
}

void TFmCmdBase::UpdateCm()
{
    // The frame can exist without an action panel; the dictionary is then changed and nothing is
    // redrawn.
    if (TFmAction *panel = ActionPanel(); panel && cm)
        panel->UpdateCmd(cm);
}

// ---- the common frame -------------------------------------------------------------------

TFmCmd::TFmCmd(QWidget *parent) : TFmCmdBase({"TFmCmd", "Command", QString(), &cmdRows(), &cmdParams()}, parent) {}

bool TFmCmd::CanVisible(const RShownObj &aObj)
{
    return aObj.cmd() != nullptr;
}

QComboBox *TFmCmd::edtTg() const
{
    return qobject_cast<QComboBox *>(Control(QStringLiteral("edtTg")));
}

void TFmCmd::InitParams()
{
    TFmCmdBase::InitParams();
    if (!cm)
        return;
    QComboBox *box = edtTg();
    // Clearing, filling and setting the text would each report a change, and edtTgChange would
    // take it for a new target.
    const QSignalBlocker block(box);
    const bool script = SameTextTrim(cm->cmd, QStringLiteral("script"));
    // A script command's target is its function, chosen in the script frame, so the box is locked
    // and shows a fixed caption.
    box->setEnabled(!script);
    // The names are collected afresh on every fill, since objects may have been added, removed or
    // renamed since the last one.
    box->clear();
    IActionHost *host = ActionHost();
    if (TThemeLoader *loader = host ? host->ThemeLoader() : nullptr)
        box->addItems(CmdTargetNames(loader));
    if (script)
        box->setCurrentText(Lang(QStringLiteral("Script function")));
    else if (SameTextTrim(cm->target, QStringLiteral("sender")))
        box->setCurrentText(Lang(QStringLiteral("Current Component")));
    else
        box->setCurrentText(cm->target);
}

// The base finds no parameter for the target box and would drop its change, so the box is handled
// apart.
void TFmCmd::ParamChanged(QWidget *control)
{
    if (control == edtTg())
        edtTgChange();
    else
        TFmCmdBase::ParamChanged(control);
}

void TFmCmd::edtTgChange()
{
    if (IsIniting() || !cm)
        return;
    // For a script command the box holds a caption; storing it would overwrite the function's
    // name.
    if (!SameTextTrim(cm->cmd, QStringLiteral("script")))
        SetCommandTarget(*cm, edtTg()->currentText());
    cm->setTargetIntf(nullptr);
    UpdateCm();
}

// ---- animating commands ----------------------------------------------------------------

TFmCmdAniBase::TFmCmdAniBase(TCmdFrameSpec spec, bool optionsExpanded, QWidget *parent)
    : TFmCmdBase(std::move(spec), parent)
{
    // The base constructor has already built the command's own rows, so the shared ones follow
    // below them.
    addRows(aniRows(), &aniParams());
    // The common frame, shown for every command, already offers the delay.
    setRowVisible(QStringLiteral("spbDelay"), false);
    // The switches live in the options expander, a press on it toggles.
    const size_t first = m_builder.Rows().size();
    // No table here: aniParams, added above, already covers the switches.
    addRows(aniOptionRows(), nullptr);
    m_options = new vt::frames::TExpander(this);
    m_options->setObjectName(QStringLiteral("epdOptions"));
    auto *content = new QWidget(m_options);
    auto *form = new QFormLayout(content);
    // Each row moves whole: its label and the holder of its field. A holder
    // left behind would lie, unseen and out of any layout, over the rows
    // above and take their clicks.
    for (size_t i = first; i < m_builder.Rows().size(); ++i) {
        const auto &built = m_builder.Rows()[i];
        int at = -1;
        QFormLayout::ItemRole role;
        // The position is looked up on each pass because every row taken out moves the following
        // ones up.
        FormLayout()->getWidgetPosition(built.label, &at, &role);
        if (at < 0)
            continue;
        // takeRow leaves the widgets alive and hands over the two layout items, which must be
        // deleted here. The holder is read from its item before that.
        QFormLayout::TakeRowResult taken = FormLayout()->takeRow(at);
        QWidget *holder = taken.fieldItem ? taken.fieldItem->widget() : built.field;
        delete taken.labelItem;
        delete taken.fieldItem;
        form->addRow(built.label, holder);
    }
    m_options->setContent(content);
    m_options->setExpanded(optionsExpanded);
    connect(m_options, &vt::frames::TExpander::headerPressed, m_options, [this] { m_options->toggle(); });
    FormLayout()->addRow(m_options);
    setRowVisible(QStringLiteral("swiof"), false);
}

void TFmCmdAniBase::RefreshLang()
{
    TFmCmdBase::RefreshLang();
    if (m_options)
        m_options->setText(Lang(QStringLiteral("Options")));
    // Each transition effect beside a picture of what it does.
    if (auto *effects = qobject_cast<QComboBox *>(Control(QStringLiteral("lboxTE")))) {
        // The names are taken from the untranslated list, because the pictures are named after it
        // while the box may show translated texts. "Fade" leads to Transitions/Fade.png; an effect
        // without a picture file keeps its plain text.
        const QStringList names = QString::fromLatin1(TransitionEffects).split(QLatin1Char(','));
        for (int i = 0; i < effects->count() && i < names.size(); ++i) {
            const QString icon =
                ResolvePathCase(DesignerImagesPath() + QStringLiteral("Transitions/") + names.at(i) + QStringLiteral(".png"));
            if (QFileInfo(icon).isFile())
                effects->setItemIcon(i, QIcon(icon));
        }
    }
}

// Changes the track alone and leaves the box's limits as they are. A row without a track, or an
// unknown name, is ignored.
void TFmCmdAniBase::SetTrackRange(const QString &name, double min, double max)
{
    if (vt::frames::TFloatTrack *t = m_builder.Track(name))
        t->setRange(min, max);
}

void TFmCmdAniBase::ParamChanged(QWidget *control)
{
    TFmCmdBase::ParamChanged(control);
}

// ---- move -----------------------------------------------------------------------------

TFmCmdMove::TFmCmdMove(QWidget *parent) : TFmCmdAniBase({"TFmCmdMove", "Move", "move", &moveRows(), &moveParams()}, true, parent)
{
}

void TFmCmdMove::showPositionRows()
{
    // Positions 0 and 1 are "move" and "inc_move", which use the coordinates. The four "1 body"
    // modes need none, so both rows are hidden for them.
    const int mode = Control(QStringLiteral("combMode"))->property("currentIndex").toInt();
    const bool on = mode == 0 || mode == 1;
    setRowVisible(QStringLiteral("spbX"), on);
    setRowVisible(QStringLiteral("spbY"), on);
}

void TFmCmdMove::InitParams()
{
    TFmCmdAniBase::InitParams();
    // Has to follow the fill, since it reads the mode the base has just put in the list.
    showPositionRows();
}

void TFmCmdMove::ParamChanged(QWidget *control)
{
    TFmCmdAniBase::ParamChanged(control);
    showPositionRows();
}

// ---- change property ------------------------------------------------------------------

TFmChangeProperty::TFmChangeProperty(QWidget *parent)
    : TFmCmdBase({"TFmChangeProperty", "Change Property", "changeproperty", &changePropertyRows(),
                  &changePropertyParams()},
                 parent)
{
}

// Offers the property names that suit the object selected in the designer. For anything but a
// control or a data source the list stays empty and the name has to be typed.
void TFmChangeProperty::InitParams()
{
    if (!cm)
        return;
    auto *names = qobject_cast<QComboBox *>(Control(QStringLiteral("cedtName")));
    {
        const QSignalBlocker block(names);
        names->clear();
        IActionHost *host = ActionHost();
        QObject *current = host ? host->CurrentObject() : nullptr;
        QString member;
        if (qobject_cast<vt::ui::Control *>(current))
            member = QStringLiteral("ControlProperty");
        else if (qobject_cast<TvtDataSource *>(current))
            member = QStringLiteral("DataSourceProperty");
        if (!member.isEmpty() && LoadStringRes())
            if (JsonNode *list = GetStringRes(member))
                for (const auto &e : list->items())
                    names->addItem(e->toText());
    }
    // Runs last because clearing the list above would wipe the name that it puts into the box.
    TFmCmdBase::InitParams();
}

// ---- script ------------------------------------------------------------------------------

TFmCmdScript *ScriptFrame()
{
    return g_scriptFrame.data();
}

TFmCmdScript::TFmCmdScript(QWidget *parent)
    : TFmCmdBase({"TFmCmdScript", "Script", "script", &scriptRows(), nullptr}, parent)
{
    // A second script frame takes over from the first here.
    g_scriptFrame = this;
    m_go = new QToolButton(this);
    m_go->setObjectName(QStringLiteral("sbtgo"));
    m_go->setText(QStringLiteral(">"));
    m_go->setCursor(Qt::PointingHandCursor);
    FormLayout()->addRow(QString(), m_go);
    connect(m_go, &QToolButton::clicked, this, [this] { cedtFunDblClick(); });
    // The form's "Add Function" does the same; it is not shown.
    m_addFunction = new QPushButton(Lang(QStringLiteral("Add Function")), this);
    m_addFunction->setObjectName(QStringLiteral("btAddFunction"));
    m_addFunction->hide();
    connect(m_addFunction, &QPushButton::clicked, this, [this] { cedtFunDblClick(); });
    // Choosing a name or finishing the typing goes to the function.
    QComboBox *box = cedtFun();
    // A double click in the box is the go button.
    if (box->lineEdit())
        box->lineEdit()->installEventFilter(this);
    // Qt sends `activated` for a choice by the user, not for a change made by code, so filling the
    // box does not jump around in the script.
    connect(box, &QComboBox::activated, this, [this] {
        if (!IsIniting())
            LocalLineByFunName(cedtFun()->currentText().trimmed());
    });
}

TFmCmdScript::~TFmCmdScript() = default;

bool TFmCmdScript::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && cedtFun() && watched == cedtFun()->lineEdit()) {
        cedtFunDblClick();
        // Swallows the double click, so the line edit does not also select the word under it.
        return true;
    }
    return TFmCmdBase::eventFilter(watched, event);
}

QComboBox *TFmCmdScript::cedtFun() const
{
    return qobject_cast<QComboBox *>(Control(QStringLiteral("cedtFun")));
}

// Does not call the base, as there are no parameters to read. The script is read again on each
// fill, so functions written since then are offered. The target is set last, because clearing and
// adding items changes the text.
void TFmCmdScript::InitParams()
{
    if (!cm)
        return;
    QComboBox *box = cedtFun();
    const QSignalBlocker block(box);
    box->clear();
    if (IActionHost *host = ActionHost())
        for (const RStrIntItem &f : host->UpdateScriptFuncList())
            box->addItem(f.key);
    box->setCurrentText(cm->target);
}

void TFmCmdScript::ParamChanged(QWidget *control)
{
    // Just the function box is of interest. Without a command, or while the frame is filling,
    // there is nothing to write to.
    if (IsIniting() || !cm || control != cedtFun())
        return;
    // The function's name is the command's target.
    const QString name = cedtFun()->currentText().trimmed();
    SetCommandTarget(*cm, name);
    UpdateCm();
}

// Goes to the function named in the box, or to a new one, and makes the name that comes back the
// command's target, since it may differ from the typed text.
void TFmCmdScript::cedtFunDblClick()
{
    bool created = false;
    const QString name = GoToOrCreateScriptFunction(cedtFun()->currentText(), &created);
    QComboBox *box = cedtFun();
    if (created) {
        // Adding the first item to an empty box also selects it, which would report a change
        // before the name is settled.
        const QSignalBlocker block(box);
        box->addItem(name);
    }
    if (box->currentText().trimmed() != name) {
        // Not blocked on purpose: the change runs through ParamChanged, which stores the target
        // and renews the row.
        box->setCurrentText(name); // the new function becomes the command's target
    }
    // Covers the case where the box already showed the name, so no change was reported, but the
    // command still has another target.
    if (cm && cm->target != name && !IsIniting()) {
        SetCommandTarget(*cm, name);
        UpdateCm();
    }
}

// ---- the frames ---------------------------------------------------------------------

const std::vector<TCmdFrameClass> &CommandFrameClasses()
{
    // Most entries share one class and differ only in their description and tables; a command gets
    // its own class where a row needs special handling. Each call of a factory makes a new frame
    // without a parent, which the caller has to place or delete.
    static const std::vector<TCmdFrameClass> frames = {
        {"TFmCmd", "Command", true, [] { return new TFmCmd; }},
        {"TFmChangeProperty", "Change Property", true, [] { return new TFmChangeProperty; }},
        {"TFmCmdFlip3D", "Flip3D", true,
         [] {
             auto *f = new TFmCmdAniBase({"TFmCmdFlip3D", "Flip3D", "flip3d", &flipRows(), &flipParams()});
             // The box allows 999999 either way. A track over that range would leap many turns
             // with the smallest drag, so it covers one turn each way and larger angles are typed.
             f->SetTrackRange(QStringLiteral("spbx"), -360, 360);
             return f;
         }},
        {"TFmCmdMoveZ", "Move Z axis", true,
         [] {
             auto *f = new TFmCmdAniBase({"TFmCmdMoveZ", "Move Z axis", "movez", &moveZRows(), &moveZParams()});
             f->SetTrackRange(QStringLiteral("spbz"), -99999, 99999);
             return f;
         }},
        {"TFmCmdResize", "Resize", true,
         [] { return new TFmCmdAniBase({"TFmCmdResize", "Resize", "resize", &resizeRows(), &resizeParams()}); }},
        {"TFmCmdScale", "Scale", true,
         [] { return new TFmCmdAniBase({"TFmCmdScale", "Scale", "scale", &scaleRows(), &scaleParams()}); }},
        {"TFmCmdScript", "Script", true, [] { return new TFmCmdScript; }},
        {"TFmCmdRotation", "Rotation", true,
         [] {
             auto *f =
                 new TFmCmdAniBase({"TFmCmdRotation", "Rotation", "rotation", &rotationRows(), &rotationParams()});
             f->SetTrackRange(QStringLiteral("spbX"), -360, 360);
             return f;
         }},
        {"TFmCmdMove", "Move", true, [] { return new TFmCmdMove; }},
        {"TFmCmdChangeVisible", "Change Visible", true,
         [] {
             // The false starts the options folded; the other animating frames open them.
             return new TFmCmdAniBase(
                 {"TFmCmdChangeVisible", "Change Visible", "changevisible", &visibleRows(), &visibleParams()}, false);
         }},
        {"TFmCmdGoPage", "Go to page", true,
         [] { return new TFmCmdBase({"TFmCmdGoPage", "Go to page", "gopage", &goPageRows(), &goPageParams()}); }},
        {"TFmCmdChangeTheme", "Change theme", true,
         [] {
             // Built on the plain base, since going to a page or changing the theme has none of
             // the shared animation rows.
             return new TFmCmdBase(
                 {"TFmCmdChangeTheme", "Change theme", "changetheme", &changeThemeRows(), &changeThemeParams()});
         }},
    };
    return frames;
}

} // namespace designer::actions
