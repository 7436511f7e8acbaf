// Actions, their commands and the items of an object's context menu, with
// their JSON forms, and the typed readers and writers of command parameters.
//
// An action is a named, switchable list of commands; events of objects,
// data sources, menu items and the theme name the action to run. Each
// command names what to do, whom to do it to, whether it is enabled, and a
// dictionary of text parameters that the target interprets. Running actions
// is the theme loader's job; this unit only holds and serialises them.
//
// JSON form of one action, a member of the layout's "actions" object:
//   "name": { "enabled": true, "commands": [ { "cmd": "move",
//             "target": "Logo", "enabled": false, "x": 10, "delay": 1.5 } ] }
// "enabled" of the action is written only when true, "enabled" of a command
// only when false; every other member of a command item is a parameter
// ("target" and "delay" included), written back with its kind taken from
// its text ("10" a number, "true" a truth value, "007" a string).
#pragma once

#include "foundation/ValueText.h"
#include "scene/intf/ObjectIntf.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class JsonNode;

namespace vt::scene {

// ---- parameter dictionaries --------------------------------------------
// Readers give the default when there is no dictionary, the key is absent
// or its text does not read as the type. They take the ordered dictionary
// of a loaded command (TextDictionary) or the map a target receives
// (TCmdParams); keys compare exactly.

namespace detail {
bool DicText(const TextDictionary *dict, const QString &key, QString &out);
bool DicText(const TCmdParams *dict, const QString &key, QString &out);
void DicStore(TextDictionary *dict, const QString &key, const QString &value, bool isDefault);
void DicStore(TCmdParams *dict, const QString &key, const QString &value, bool isDefault);
QString FloatParamText(float value);
} // namespace detail

template <class Dict>
QString GetDicStr(const Dict *dict, const QString &key, const QString &fallback)
{
    QString text;
    return detail::DicText(dict, key, text) ? text : fallback;
}

// "12.7" gives 13 (a text with a decimal separator is rounded).
template <class Dict>
int GetDicInt(const Dict *dict, const QString &key, int fallback)
{
    QString text;
    return detail::DicText(dict, key, text) ? StrToIntDefEx(text, fallback) : fallback;
}

template <class Dict>
float GetDicFloat(const Dict *dict, const QString &key, float fallback)
{
    QString text;
    return detail::DicText(dict, key, text) ? StrToSingleDef(text, fallback) : fallback;
}

// "1", "true" and "-1" are true.
template <class Dict>
bool GetDicBool(const Dict *dict, const QString &key, bool fallback)
{
    QString text;
    return detail::DicText(dict, key, text) ? StrToBoolDefEx(text, fallback) : fallback;
}

// Writers used by the designer's command frames: a value whose text equals
// the default's (SameTextTrim) removes the key, so a saved command carries
// only what differs from the defaults. Nothing happens without a dictionary
// or a key.
template <class Dict>
void SetDicStr(Dict *dict, const QString &key, const QString &value, const QString &fallback)
{
    detail::DicStore(dict, key, value, SameTextTrim(value, fallback));
}

// "true" or "false".
template <class Dict>
void SetDicBool(Dict *dict, const QString &key, bool value, bool fallback)
{
    SetDicStr(dict, key, value ? QStringLiteral("true") : QStringLiteral("false"),
              fallback ? QStringLiteral("true") : QStringLiteral("false"));
}

template <class Dict>
void SetDicInt(Dict *dict, const QString &key, int value, int fallback)
{
    SetDicStr(dict, key, IntToText(value), IntToText(fallback));
}

// Two decimals, whole numbers without: 12.5 gives "12.50", 3 gives "3".
template <class Dict>
void SetDicFloat(Dict *dict, const QString &key, float value, float fallback)
{
    SetDicStr(dict, key, detail::FloatParamText(value), detail::FloatParamText(fallback));
}

// The parameters as a target receives them.
TCmdParams ToCmdParams(const TextDictionary &params);

// A command target that names the theme itself: blanks, "global", or the
// old spelling "globel" (without case).
bool IsThemeTarget(const QString &target);

class TYAction;

// ---- commands and actions ----------------------------------------------

class TYCommand
{
public:
    TYCommand() = default;
    TYCommand(const TYCommand &) = delete;
    TYCommand &operator=(const TYCommand &) = delete;

    QString cmd;
    bool enabled = true;
    // Loaded commands hold "target" (and "delay") here as well.
    TextDictionary params;
    TYAction *parent = nullptr;
    // Blank or "global" for the theme, "sender" for the object that raised
    // the event, else an object or data source name.
    QString target;

    // The target found by name, cached by the runner; null once the object
    // behind it is gone.
    IYCMDIntf *targetIntf() const { return m_targetAnchor ? m_targetIntf : nullptr; }
    void setTargetIntf(IYCMDIntf *ci);

    QString getdic(const QString &key, const QString &fallback) const { return GetDicStr(&params, key, fallback); }
    QString getdic(const QString &key, const char *fallback) const { return getdic(key, QString::fromUtf8(fallback)); }
    int getdic(const QString &key, int fallback) const { return GetDicInt(&params, key, fallback); }
    float getdic(const QString &key, float fallback) const { return GetDicFloat(&params, key, fallback); }
    float getdic(const QString &key, double fallback) const { return getdic(key, float(fallback)); }
    bool getdic(const QString &key, bool fallback) const { return GetDicBool(&params, key, fallback); }

private:
    IYCMDIntf *m_targetIntf = nullptr;
    QPointer<QObject> m_targetAnchor;
};

// A QObject so that whoever runs an action across a nested event loop can
// tell whether it still exists. The owner is only recorded, never the
// QObject parent: the theme's action list decides the lifetime.
class TYAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER name)
    Q_PROPERTY(bool Enabled MEMBER enabled)
    Q_PROPERTY(int Count READ Count)

public:
    TYAction(QObject *aOwner, const QString &aName);
    ~TYAction() override;

    QString name;
    // Off after construction; an action node without "enabled" stays off.
    bool enabled = false;
    // In execution order, owned.
    std::vector<std::unique_ptr<TYCommand>> commands;

    QObject *owner() const { return m_owner; }
    int Count() const { return int(commands.size()); }

    void Clear();
    // Appends an enabled command of that name and target.
    TYCommand *AddCmd(const QString &aCmd, const QString &aTarget);

    // Reads the action from its member node (the member name is the action
    // name). A command item without a command name or without a target is
    // dropped.
    void LoadAction(JsonNode *js);
    // Adds the action to the "actions" member of aObjectJs (made when
    // missing); nothing for a disabled action without commands.
    void SaveAction(JsonNode *aObjectJs) const;

private:
    QPointer<QObject> m_owner;
};

// ---- context-menu items ------------------------------------------------

// An item of a theme object's context menu; its JSON form is a member of
// the object's "menu" object named by the caption:
//   "Open": { "isChecked": false, "enabled": true, "onClick": "openAction" }
// The owner is only recorded; the object's item list decides the lifetime.
class TYMenuItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(bool IsChecked MEMBER IsChecked)
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(QString OnClick MEMBER OnClick)

public:
    explicit TYMenuItem(QObject *AOwner = nullptr);

    QString Text;
    bool IsChecked = false;
    bool Enabled = true;
    // The name of the action a click runs.
    QString OnClick;

    QObject *mOwner() const { return m_owner; }

    // The caption is the member's name.
    void LoadAttr(JsonNode *aJs);
    // Writes the item's members into its node; the caller names the node.
    void SaveAttr(JsonNode *aJs) const;

private:
    QPointer<QObject> m_owner;
};

} // namespace vt::scene
