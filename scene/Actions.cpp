/*
 * Holds the out-of-line half of actions and menu items: text lookup and storage for command
 * parameters, and the conversion of both kinds of object to and from JSON nodes. The typed readers
 * and writers of the header templates end in the DicText and DicStore overloads, so one set of
 * templates serves both dictionary types. Loading fills an action through AddCmd, and saving
 * builds a separate node tree that is moved into the caller's node at the end.
 */
#include "scene/Actions.h"

#include "foundation/JsonRoutines.h"
#include "platform/json/JsonNode.h"

namespace vt::scene {

namespace detail {

bool DicText(const TextDictionary *dict, const QString &key, QString &out)
{
    if (!dict || !dict->contains(key))
        return false;
    out = dict->value(key);
    return true;
}

// On failure out is left untouched and false is returned, which makes the Get templates use their
// fallback.
bool DicText(const TCmdParams *dict, const QString &key, QString &out)
{
    if (!dict)
        return false;
    const auto it = dict->constFind(key);
    if (it == dict->constEnd())
        return false;
    out = it.value();
    return true;
}

namespace {
template <class Dict>
void store(Dict *dict, const QString &key, const QString &value, bool isDefault)
{
    if (!dict || key.isEmpty())
        return;
    // An absent key reads back as the reader's fallback, so reader and writer must be given the
    // same default.
    if (isDefault)
        dict->remove(key);
    else
        dict->insert(key, value);
}
} // namespace

void DicStore(TextDictionary *dict, const QString &key, const QString &value, bool isDefault)
{
    store(dict, key, value, isDefault);
}

void DicStore(TCmdParams *dict, const QString &key, const QString &value, bool isDefault)
{
    store(dict, key, value, isDefault);
}

// SetDicFloat compares value and default in this form: 12.501 against a default of 12.5 gives
// "12.50" twice, so the key is removed.
QString FloatParamText(float value)
{
    return FormatFloatText(double(value), QStringLiteral("00"), true);
}

} // namespace detail

TCmdParams ToCmdParams(const TextDictionary &params)
{
    TCmdParams out;
    for (const TextDictionary::Item &item : params.items())
        out.insert(item.first, item.second);
    return out;
}

// LoadAction drops commands with a blank target, so a blank one comes only from AddCmd or a later
// change of the field.
bool IsThemeTarget(const QString &target)
{
    return target.trimmed().isEmpty() || SameTextTrim(target, QStringLiteral("global"))
           || SameTextTrim(target, QStringLiteral("globel"));
}

// ---- TYCommand --------------------------------------------------------------

void TYCommand::setTargetIntf(IYCMDIntf *ci)
{
    // The raw pointer cannot notice its object's end; the anchor can, so both are set together and
    // targetIntf() checks the anchor first.
    m_targetIntf = ci;
    m_targetAnchor = CmdIntfAnchor(ci);
}

// ---- TYAction ---------------------------------------------------------------

TYAction::TYAction(QObject *aOwner, const QString &aName) : name(aName), m_owner(aOwner)
{
}

TYAction::~TYAction() = default;

void TYAction::Clear()
{
    // Frees the commands, so pointers handed out by AddCmd dangle afterwards; name and enabled
    // stay.
    commands.clear();
}

TYCommand *TYAction::AddCmd(const QString &aCmd, const QString &aTarget)
{
    auto command = std::make_unique<TYCommand>();
    command->cmd = aCmd;
    command->target = aTarget;
    command->parent = this;
    commands.push_back(std::move(command));
    // The command lives on the heap, so this pointer survives growth of the vector.
    return commands.back().get();
}

void TYAction::LoadAction(JsonNode *js)
{
    Clear();
    if (!js)
        return;
    name = js->name();
    enabled = GetJsonBool(js, QStringLiteral("enabled"), false);
    JsonNode *list = js->find(QStringLiteral("commands"));
    if (!list)
        return;
    for (const auto &entry : list->items()) {
        JsonNode *item = entry.get();
        const QString cmdName =
            item->name().isEmpty() ? GetJsonStr(item, QStringLiteral("cmd"), QString()) : item->name();
        const QString target = GetJsonStr(item, QStringLiteral("target"), QString());
        if (cmdName.trimmed().isEmpty() || target.trimmed().isEmpty())
            continue;
        TYCommand *command = AddCmd(cmdName, target);
        command->enabled = GetJsonBool(item, QStringLiteral("enabled"), true);
        // "target" is not skipped: {"cmd": "move", "target": "Logo", "x": 10} leaves "target" and
        // "x" in params, besides the target field.
        for (const auto &member : item->items()) {
            if (SameTextTrim(member->name(), QStringLiteral("cmd"))
                || SameTextTrim(member->name(), QStringLiteral("enabled")))
                continue;
            command->params.insert(member->name(), member->toText());
        }
    }
}

void TYAction::SaveAction(JsonNode *aObjectJs) const
{
    if (!aObjectJs || (!enabled && commands.empty()))
        return;
    // The action is built under a temporary root, so the early returns below leave no half-written
    // action in the caller's node.
    JsonNode temp(JsonNode::Kind::Object);
    JsonNode *self = temp.addObject(name);
    if (enabled)
        self->addBool(QStringLiteral("enabled"), true);
    if (!commands.empty()) {
        JsonNode *list = self->addArray(QStringLiteral("commands"));
        for (const auto &command : commands) {
            JsonNode *item = list->addObject(QString());
            item->addText(QStringLiteral("cmd"), command->cmd);
            item->addText(QStringLiteral("target"), command->target);
            if (!command->enabled)
                item->addBool(QStringLiteral("enabled"), false);
            ParamsToJson(item, command->params);
        }
    }
    if (self->count() == 0)
        return;
    JsonNode *actions = aObjectJs->find(QStringLiteral("actions"));
    if (!actions)
        actions = aObjectJs->addObject(QStringLiteral("actions"));
    // A member of another kind under that name is not the theme's list.
    if (!actions->isObject() && !actions->isNull())
        return;
    actions->append(temp.take(0));
}

// ---- TYMenuItem -------------------------------------------------------------

TYMenuItem::TYMenuItem(QObject *AOwner) : m_owner(AOwner)
{
}

void TYMenuItem::LoadAttr(JsonNode *aJs)
{
    if (!aJs)
        return;
    Text = aJs->name();
    // Absent members reset their fields, so a reused item keeps no old values.
    IsChecked = GetJsonBool(aJs, QStringLiteral("isChecked"), false);
    Enabled = GetJsonBool(aJs, QStringLiteral("enabled"), true);
    OnClick = GetJsonStr(aJs, QStringLiteral("onClick"), QString());
}

void TYMenuItem::SaveAttr(JsonNode *aJs) const
{
    if (!aJs)
        return;
    // These defaults match those in LoadAttr and must change with them.
    SetJsonBool(aJs, QStringLiteral("isChecked"), IsChecked, false);
    SetJsonBool(aJs, QStringLiteral("enabled"), Enabled, true);
    SetJsonStr(aJs, QStringLiteral("onClick"), OnClick, QString());
}

} // namespace vt::scene
