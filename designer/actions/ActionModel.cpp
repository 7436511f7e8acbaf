/*
 * Turns commands and actions into what the action editor shows and back again, without touching a
 * widget. A command's delay and duration live as seconds in its dictionary; the bar functions
 * convert them to pixels and back. Target lookup goes through a pointer cached in the command, so
 * a change of target has to clear that pointer. The remaining functions work on a loader's lists
 * and names: they add and take actions, collect target names, make unique or script-ready names,
 * and carry a renamed action into the places that refer to it.
 */
#include "designer/actions/ActionModel.h"

#include "datasources/DataSource.h"
#include "foundation/Lang.h"
#include "foundation/ValueText.h"
#include "platform/ui/PropertyResolver.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YControlBase.h"
#include "scene/YObjectBase.h"
#include "themes/ThemeLoader.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace designer::actions {

using vt::scene::IYCMDIntf;
using vt::scene::TYCommand;

// For an animating command with delay 0.5 and duration 0.3 the left edge is 0.5 * 400 + 20 = 220
// and the width 0.3 * 400 = 120. Without the rounding, 0.3 held as a float would give slightly
// more than 120.
RBar BarOf(const TYCommand &cm, bool animates)
{
    RBar bar;
    const float delay = vt::scene::GetDicFloat(&cm.params, QStringLiteral("delay"), 0.0f);
    const float duration = vt::scene::GetDicFloat(&cm.params, QStringLiteral("duration"), DefaultDuration);
    // Seconds are stored with two decimals: a thousandth of a pixel is
    // below anything a float adds.
    auto px = [](float seconds) { return std::round(double(seconds) * PixelsPerSecond * 1000.0) / 1000.0; };
    bar.left = px(delay) + TimeOrigin;
    bar.width = animates ? px(duration) : FixedBarWidth;
    return bar;
}

// The reverse of BarOf: a left edge of 220 becomes a delay of (220 - 20) / 400 = 0.5. The duration
// of a command that does not animate is left alone, since its fixed 400 pixels would otherwise be
// stored as one second. The bar is taken as given, so clamp it first.
void WriteBar(TYCommand &cm, const RBar &bar, bool animates)
{
    if (animates)
        vt::scene::SetDicFloat(&cm.params, QStringLiteral("duration"), float(bar.width / PixelsPerSecond),
                               DefaultDuration);
    vt::scene::SetDicFloat(&cm.params, QStringLiteral("delay"), float((bar.left - TimeOrigin) / PixelsPerSecond),
                           0.0f);
}

double ClampLeft(double left)
{
    return std::max(left, TimeOrigin);
}

double ClampWidth(double width)
{
    return std::clamp(width, MinBarWidth, MaxBarWidth);
}

// A hit is stored in the command and returned directly next time; a miss is not stored, so the
// lookup is tried again on the next call. Without a current object, "sender" is looked up in the
// loader like any other name.
IYCMDIntf *ResolveTarget(TYCommand &cm, TThemeLoader *loader, QObject *currentObject)
{
    if (IYCMDIntf *ci = cm.targetIntf())
        return ci;
    IYCMDIntf *ci = nullptr;
    if (SameTextTrim(cm.target, QStringLiteral("sender")) && currentObject) {
        if (vt::scene::YObjectBase *yo = vt::scene::GetYObjectBase(currentObject))
            ci = yo->GetCMDIntf();
    } else if (loader) {
        ci = loader->GetCmdIntfObj(cm.target.trimmed());
    }
    if (ci)
        cm.setTargetIntf(ci);
    return ci;
}

bool CommandAnimates(TYCommand &cm, TThemeLoader *loader, QObject *currentObject)
{
    IYCMDIntf *ci = ResolveTarget(cm, loader, currentObject);
    return ci && ci->IsAnimationCmd(cm.cmd);
}

// The script case comes first because its target is a function name, which the later tests would
// take for an object. A property change on "clock" reads like "changeProperty [clock.width =
// 200]", with the command's name passed through Lang.
QString CommandRowText(const TYCommand &cm, bool forUpdate)
{
    const QString key = cm.cmd;
    if (key.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
        return Lang(QStringLiteral("Execute script function")) + (forUpdate ? QStringLiteral(": ") : QStringLiteral(":"))
               + Lang(key);
    if (cm.target.compare(QLatin1String("sender"), Qt::CaseInsensitive) == 0)
        return Lang(key) + QStringLiteral(" [") + Lang(QStringLiteral("Current Component")) + QStringLiteral("]");
    if (cm.target.compare(QLatin1String("globel"), Qt::CaseInsensitive) == 0)
        return Lang(key) + QStringLiteral(" [") + Lang(QStringLiteral("Globel")) + QStringLiteral("]");
    if (key.compare(QLatin1String("changeProperty"), Qt::CaseInsensitive) == 0)
        return Lang(key) + QStringLiteral(" [") + cm.target + QLatin1Char('.')
               + vt::scene::GetDicStr(&cm.params, QStringLiteral("property"), QString()) + QStringLiteral(" = ")
               + vt::scene::GetDicStr(&cm.params, QStringLiteral("value"), QString()) + QLatin1Char(']');
    return Lang(key) + QStringLiteral(" [") + cm.target + QLatin1Char(']');
}

void SetCommandTarget(TYCommand &cm, const QString &target)
{
    cm.target = target;
    cm.params.insert(QStringLiteral("target"), target);
    // ResolveTarget returns the cached interface before it looks at the name, so a stale one would
    // keep the command on its old target.
    cm.setTargetIntf(nullptr);
}

bool ListHasText(const QStringList &texts, const QString &text)
{
    for (const QString &t : texts)
        if (t.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// With "Action1" and "Action2" taken, a numbered "Action" from 1 tries Action1, Action2 and
// settles on Action3. Unnumbered, it tries "Action" first and then Action1, because the loop adds
// aStart + i without the extra one.
QString UniqueName(const QStringList &taken, const QString &aName, int aStart, bool aStartWithNumb)
{
    QString candidate = aStartWithNumb ? aName + QString::number(aStart) : aName;
    for (int i = 0; i <= 1000 && ListHasText(taken, candidate); ++i)
        candidate = aName + QString::number(aStartWithNumb ? aStart + i + 1 : aStart + i);
    return candidate;
}

// "my clock.1" becomes "my_clock_1", "2nd" becomes "_2nd" and "end" becomes "end_". Letters
// outside ASCII turn into "_" as well, so different names can give the same identifier. Keywords
// are compared with case, as Lua does: "End" stays as it is.
QString LuaIdentifier(const QString &text)
{
    static const QSet<QString> keywords = {
        QStringLiteral("and"),    QStringLiteral("break"),  QStringLiteral("do"),   QStringLiteral("else"),
        QStringLiteral("elseif"), QStringLiteral("end"),    QStringLiteral("false"), QStringLiteral("for"),
        QStringLiteral("function"), QStringLiteral("if"),   QStringLiteral("in"),   QStringLiteral("local"),
        QStringLiteral("nil"),    QStringLiteral("not"),    QStringLiteral("or"),   QStringLiteral("repeat"),
        QStringLiteral("return"), QStringLiteral("then"),   QStringLiteral("true"), QStringLiteral("until"),
        QStringLiteral("while"),  QStringLiteral("goto"),
    };
    QString out;
    out.reserve(text.size() + 1);
    for (QChar c : text.trimmed()) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
        out += ok ? c : QLatin1Char('_');
    }
    if (out.isEmpty() || out.front().isDigit())
        out.prepend(QLatin1Char('_'));
    if (keywords.contains(out))
        out += QLatin1Char('_');
    return out;
}

QString FormatS(QString pattern, const QStringList &args)
{
    int from = 0;
    for (const QString &a : args) {
        const int at = pattern.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        pattern.replace(at, 2, a);
        // The search goes on behind the inserted text, so a "%s" inside an argument is not filled
        // by the next one: "%s of %s" with "a%s" and "b" gives "a%s of b". Spare arguments are
        // ignored and spare places stay.
        from = at + int(a.size());
    }
    return pattern;
}

namespace {
std::vector<std::unique_ptr<vt::scene::TYAction>> &actionList(TThemeLoader *loader)
{
    return loader->editableActions();
}
} // namespace

vt::scene::TYAction *AddThemeAction(TThemeLoader *loader, const QString &name)
{
    if (!loader)
        return nullptr;
    auto &list = actionList(loader);
    list.push_back(std::make_unique<vt::scene::TYAction>(loader, name));
    // The list holds owning pointers, so this address stays valid when the list grows; it ends
    // when the action is removed and destroyed.
    return list.back().get();
}

std::unique_ptr<vt::scene::TYAction> TakeThemeAction(TThemeLoader *loader, vt::scene::TYAction *action)
{
    if (!loader)
        return nullptr;
    auto &list = actionList(loader);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == action) {
            // Moved out before the erase, which would otherwise destroy the action along with its
            // slot.
            std::unique_ptr<vt::scene::TYAction> out = std::move(*it);
            list.erase(it);
            return out;
        }
    return nullptr;
}

QStringList CmdTargetNames(TThemeLoader *loader)
{
    QStringList out;
    if (!loader)
        return out;
    QList<QObject *> objects = loader->Objects();
    for (TvtDataSource *ds : loader->DataSources())
        objects << ds;
    for (QObject *o : objects) {
        vt::scene::YObjectBase *yo = vt::scene::GetYObjectBase(o);
        const QString key = (yo ? yo->name() : o->objectName()).toLower();
        // Keeps a name once, and only if the loader can resolve it to a command target. Objects
        // that take no commands therefore do not appear.
        if (!key.isEmpty() && !out.contains(key) && loader->GetCmdIntfObj(key))
            out << key;
    }
    out.sort();
    return out;
}

QStringList EventsOf(QObject *obj)
{
    if (vt::scene::YObjectBase *yo = vt::scene::GetYObjectBase(obj))
        return yo->Events();
    return {};
}

int RenameActionReferences(TThemeLoader *loader, const QString &oldName, const QString &newName)
{
    // A blank old name would match nothing worth rewriting, so it ends here with 0.
    if (!loader || oldName.trimmed().isEmpty())
        return 0;
    int count = 0;
    auto rewrite = [&](QString &value) {
        if (!value.trimmed().isEmpty() && SameTextTrim(value, oldName)) {
            value = newName;
            ++count;
        }
    };
    QList<QObject *> objects = loader->Objects();
    // A data source may already be among the objects. Visited twice, a rename that only changes
    // case, such as "open" to "Open", would be counted twice, because the new name still matches
    // the old one.
    for (TvtDataSource *ds : loader->DataSources())
        if (!objects.contains(ds))
            objects << ds;
    for (QObject *obj : objects) {
        vt::scene::YObjectBase *yo = vt::scene::GetYObjectBase(obj);
        if (!yo)
            continue;
        for (const QString &ev : yo->Events()) {
            QVariant v;
            if (!vt::ui::GetPropertyByPath(yo, ev, v))
                continue;
            QString text = v.toString();
            // The count tells whether rewrite changed the text, so the property is set only for
            // events that really referred to the action.
            const int before = count;
            rewrite(text);
            if (count != before)
                vt::ui::SetPropertyByPath(yo, ev, text);
        }
        // Context menus belong to controls; other objects have only their events. OnClick is a
        // plain field and is rewritten in place.
        if (auto *ycon = qobject_cast<vt::scene::YControlBase *>(yo))
            for (vt::scene::TYMenuItem *mi : ycon->miList())
                if (mi)
                    rewrite(mi->OnClick);
    }
    rewrite(loader->FOnLoad);
    rewrite(loader->FOnBeforeLoad);
    return count;
}

} // namespace designer::actions
