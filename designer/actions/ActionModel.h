// What the action editor computes without any widget: the timeline's
// scale and the bar of a command, the text of a command's row, unique
// action names, script function names, and the references to an action
// that follow it when it is renamed.
#pragma once

#include <QString>
#include <QStringList>

class QObject;
class TThemeLoader;

#include <memory>

namespace vt::scene {
class TYAction;
class TYCommand;
class IYCMDIntf;
} // namespace vt::scene

namespace designer::actions {

// The timeline: 20 pixels are 0.05 seconds (400 pixels a second) and time
// starts at x = 20. A command that animates has a bar as long as its
// duration, stretched between 20 and 2000 pixels (0.05 s to 5 s); any other
// command has a bar of 400 pixels.
inline constexpr double PixelsPerSecond = 400.0;
inline constexpr double TimeOrigin = 20.0;
inline constexpr double MinBarWidth = 20.0;
inline constexpr double MaxBarWidth = 2000.0;
inline constexpr double FixedBarWidth = 400.0;
inline constexpr double TimelineWidth = 2060.0;
inline constexpr double RowHeight = 20.0;
inline constexpr double BarHeight = 21.0;
inline constexpr double RulerHeight = 25.0;
inline constexpr float DefaultDuration = 0.3f;

struct RBar
{
    double left = TimeOrigin;
    double width = FixedBarWidth;
};

// The bar of a command from its "delay" (default 0) and "duration"
// (default 0.3).
RBar BarOf(const vt::scene::TYCommand &cm, bool animates);
// Writes a bar back: "delay" always, "duration" only for an animating
// command; each with its default removed.
void WriteBar(vt::scene::TYCommand &cm, const RBar &bar, bool animates);
// A dragged bar: the left edge never below the origin; the width of an
// animating bar kept between its limits.
double ClampLeft(double left);
double ClampWidth(double width);

// The target interface a command's row resolves: the current object's own
// for "sender" (when there is one), else the loader's target of that name.
vt::scene::IYCMDIntf *ResolveTarget(vt::scene::TYCommand &cm, TThemeLoader *loader, QObject *currentObject);
// Whether the command animates on its target (false without one).
bool CommandAnimates(vt::scene::TYCommand &cm, TThemeLoader *loader, QObject *currentObject);

// The text of a command's row. forUpdate: the text after an edit, which
// joins the script case with ": " instead of ":".
QString CommandRowText(const vt::scene::TYCommand &cm, bool forUpdate = false);

// A command's target, kept in its dictionary as well (the runner passes
// the dictionary to script calls).
void SetCommandTarget(vt::scene::TYCommand &cm, const QString &target);

// A name no entry of `taken` carries (without case, not trimmed): aName +
// aStart when numbered, else aName itself, then the next numbers. After
// 1001 further candidates the last is returned untested.
QString UniqueName(const QStringList &taken, const QString &aName, int aStart, bool aStartWithNumb);
// Whether a text is among the texts, without case and not trimmed.
bool ListHasText(const QStringList &texts, const QString &text);

// A valid Lua identifier made from a text (an object name may hold blanks,
// dots or start with a digit): every other character becomes "_", a
// leading digit or an empty text gets "_" in front, a keyword gets "_"
// after it.
QString LuaIdentifier(const QString &text);

// Rewrites every reference to the action oldName (without case, trimmed)
// into newName: the events of the theme's objects and data sources, the
// items of their context menus, and the theme's OnLoad and OnBeforeLoad.
// The number of references rewritten.
int RenameActionReferences(TThemeLoader *loader, const QString &oldName, const QString &newName);

// A translated pattern with each "%s" replaced by the next argument.
QString FormatS(QString pattern, const QStringList &args);

// ---- the theme's actions and targets ---------------------------------------
// A new action at the end of the theme's list (the loader owns it).
vt::scene::TYAction *AddThemeAction(TThemeLoader *loader, const QString &name);
// Takes an action out of the theme's list; the caller decides when it goes.
std::unique_ptr<vt::scene::TYAction> TakeThemeAction(TThemeLoader *loader, vt::scene::TYAction *action);
// The names the theme's command targets are found by (lower-cased object
// and data-source names), in name order.
QStringList CmdTargetNames(TThemeLoader *loader);

// The events of an object (the behaviour's list, "onClick" ...), empty for
// none.
QStringList EventsOf(QObject *obj);

} // namespace designer::actions
