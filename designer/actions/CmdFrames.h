// The property panel's frames of a command of the action editor: the
// common frame (target, delay, auto save) and one frame per command key
// that edits the command's parameters. Each frame is rows of the row
// builder; a row that edits a parameter is joined to its dictionary key by
// a TParamRow (ParamBinding.h), which does every conversion.
#pragma once

#include "designer/frames/FrameRegistry.h"
#include "designer/actions/ParamBinding.h"
#include "designer/frames/RowBuilder.h"

#include <QPointer>

class QComboBox;
class QPushButton;
class QToolButton;
class TextDictionary;

namespace vt::scene {
class TYCommand;
}

namespace designer::actions {

// What a command frame is made of.
struct TCmdFrameSpec
{
    QString name;                           // the frame's class name ("TFmCmdMove")
    QString caption;                        // English
    QString key;                            // the command key it shows (lower case); empty: every command
    const vt::frames::TFrameRows *rows = nullptr;
    const TParamRows *params = nullptr;
};

class TFmCmdBase : public vt::frames::TFmBindBase
{
    Q_OBJECT

public:
    explicit TFmCmdBase(TCmdFrameSpec spec, QWidget *parent = nullptr);

    bool CanVisible(const vt::frames::RShownObj &aObj) override;
    // Takes the shown command and its dictionary, then InitParams; the
    // frame stays silent meanwhile.
    void UpdateData(const vt::frames::RShownObj &aObj) override;
    void RefreshLang() override;
    // Reads every parameter row into its control.
    virtual void InitParams();
    // Renews the command's row in the action panel.
    void UpdateCm();

    // A parameter row's control changed (never while filling).
    virtual void ParamChanged(QWidget *control);

    vt::scene::TYCommand *cm = nullptr;
    TextDictionary *pm = nullptr;
    vt::frames::TRowBuilder &Builder() { return m_builder; }
    QWidget *Control(const QString &name) const { return m_builder.Control(name); }
    const TCmdFrameSpec &Spec() const { return m_spec; }

protected:
    // Builds more rows (a derived frame's base rows) and their parameters.
    void addRows(const vt::frames::TFrameRows &rows, const TParamRows *params);
    const TParamRow *paramOf(const QWidget *control) const;
    // The label and field of a row, to show or hide both.
    void setRowVisible(const QString &name, bool on);

    TCmdFrameSpec m_spec;
    vt::frames::TRowBuilder m_builder;
    std::vector<const TParamRow *> m_params;
};

// Target, delay and auto save of every command.
class TFmCmd : public TFmCmdBase
{
    Q_OBJECT
public:
    explicit TFmCmd(QWidget *parent = nullptr);
    bool CanVisible(const vt::frames::RShownObj &aObj) override;
    void InitParams() override;
    void ParamChanged(QWidget *control) override;
    void edtTgChange();
    QComboBox *edtTg() const;
};

// The frames of animating commands: their own rows, then "Animation",
// "Animate occurs", "Duration(sec)" and the options (auto reverse, hide on
// finish, inverse, loop, wait) in an expander that a press toggles.
class TFmCmdAniBase : public TFmCmdBase
{
    Q_OBJECT
public:
    explicit TFmCmdAniBase(TCmdFrameSpec spec, bool optionsExpanded = true, QWidget *parent = nullptr);
    vt::frames::TExpander *epdOptions() const { return m_options; }
    void ParamChanged(QWidget *control) override;
    void RefreshLang() override;
    // The track bar of a spin-and-track row has a range of its own.
    void SetTrackRange(const QString &name, double min, double max);

private:
    vt::frames::TExpander *m_options = nullptr;
};

// Move: the Left and Top rows show only for the two modes that use them.
class TFmCmdMove : public TFmCmdAniBase
{
    Q_OBJECT
public:
    explicit TFmCmdMove(QWidget *parent = nullptr);
    void InitParams() override;
    void ParamChanged(QWidget *control) override;

private:
    void showPositionRows();
};

class TFmChangeProperty : public TFmCmdBase
{
    Q_OBJECT
public:
    explicit TFmChangeProperty(QWidget *parent = nullptr);
    void InitParams() override;
};

// Script: the function the command calls (its target), and the go button
// that goes to it in the script editor or appends it.
class TFmCmdScript : public TFmCmdBase
{
    Q_OBJECT
public:
    explicit TFmCmdScript(QWidget *parent = nullptr);
    ~TFmCmdScript() override;
    void InitParams() override;
    void ParamChanged(QWidget *control) override;
    // The go button, a double click in the box.
    void cedtFunDblClick();
    QComboBox *cedtFun() const;
    QToolButton *sbtgo() const { return m_go; }
    QPushButton *btAddFunction() const { return m_addFunction; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *m_go = nullptr;
    QPushButton *m_addFunction = nullptr;
};

// The script frame while it exists.
TFmCmdScript *ScriptFrame();

// The command frames in the panel's order, each with its caption and maker,
// all expanded: the panel's list of them (RegisterCommandFrames).
using TCmdFrameClass = vt::frames::TFrameClass;
const std::vector<TCmdFrameClass> &CommandFrameClasses();

} // namespace designer::actions
