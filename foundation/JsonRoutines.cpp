/*
 * Reads and writes single members of a JSON node against a caller's default. The setters share the
 * template write(), which decides between removing, updating and adding; the getters look the
 * member up, convert its text and fall back when it is absent. IsDesignerBuild is asked on each
 * call and decides whether defaults are pruned. ParamsToJson stands apart and copies a dictionary
 * without regard to defaults.
 */
#include "foundation/JsonRoutines.h"

#include "foundation/EditMode.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"

namespace {

JsonNode *member(JsonNode *node, const QString &name)
{
    // Also covers a null node and an empty name, so the getters need just one test.
    return node && !name.isEmpty() ? node->find(name) : nullptr;
}

// Sets an existing member from its written form. A number member given a
// truth value takes 1 or 0, so the value is never silently dropped.
void setExisting(JsonNode *existing, const QString &text)
{
    // The member keeps its kind where the text fits it; only a refusal leads to the truth value
    // case below.
    if (existing->setTextKeepKind(text))
        return;
    if (existing->isNumber() && (text == QLatin1String("true") || text == QLatin1String("false")))
        existing->setInt(text == QLatin1String("true") ? 1 : 0);
}

// The common shape of every writer; newMember adds the member when absent.
template<typename AddNew>
void write(JsonNode *node, const QString &name, bool isDefault, const QString &text, AddNew newMember)
{
    if (!node || name.isEmpty())
        return;
    JsonNode *existing = node->find(name);
    if (isDefault) {
        // A value equal to its default takes this branch and never reaches newMember, so neither
        // build adds a member for it.
        if (IsDesignerBuild()) {
            node->remove(name);
        } else if (existing) {
            // the runtime keeps the member, but never with a stale value
            setExisting(existing, text);
        }
        return;
    }
    if (existing)
        setExisting(existing, text);
    else
        newMember();
}

} // namespace

QString GetJsonStr(JsonNode *node, const QString &name, const QString &fallback)
{
    JsonNode *m = member(node, name);
    if (!m)
        return fallback;
    const QString text = m->toText();
    // The text is already a separate string here, so it can still be returned after its member is
    // gone.
    if (IsDesignerBuild() && text == fallback)
        node->remove(name);
    return text;
}

QString GetJsonPathStr(JsonNode *node, const QString &path, const QString &fallback)
{
    // Unlike GetJsonStr this leaves the node alone in both builds, even when the value equals the
    // fallback.
    JsonNode *m = node && !path.isEmpty() ? node->findPath(path) : nullptr;
    return m ? m->toText() : fallback;
}

QString GetJsonNumberText(JsonNode *node, const QString &path, const QString &fallback)
{
    return RoundNumberText(GetJsonPathStr(node, path, fallback));
}

int GetJsonInt(JsonNode *node, const QString &name, int fallback)
{
    JsonNode *m = member(node, name);
    if (!m)
        return fallback;
    const int value = StrToIntDefEx(m->toText(), fallback);
    // With fallback 10, a member "10" answers 10 and is removed in the designer; "12" stays.
    if (IsDesignerBuild() && value == fallback)
        node->remove(name);
    return value;
}

bool GetJsonBool(JsonNode *node, const QString &name, bool fallback)
{
    JsonNode *m = member(node, name);
    // Does not prune in either build, so a stored default remains until SetJsonBool is given it in
    // the designer.
    return m ? StrToBoolDefEx(m->toText(), fallback) : fallback;
}

void SetJsonStr(JsonNode *node, const QString &name, const QString &value, const QString &fallback)
{
    // The lambda runs only when the value is not the default and the member is absent.
    write(node, name, value == fallback, value, [&] { node->addText(name, value); });
}

void SetJsonInt(JsonNode *node, const QString &name, int value, int fallback)
{
    write(node, name, value == fallback, QString::number(value), [&] { node->addInt(name, value); });
}

void SetJsonBool(JsonNode *node, const QString &name, bool value, bool fallback)
{
    const QString text = value ? QStringLiteral("true") : QStringLiteral("false");
    write(node, name, value == fallback, text, [&] { node->addBool(name, value); });
}

void SetJsonFloat(JsonNode *node, const QString &name, float value, float fallback)
{
    // One text serves both cases, so an updated and a newly added member carry the same digits.
    const QString text = JsonNode::singleText(value);
    write(node, name, value == fallback, text, [&] { node->addText(name, text); });
}

void ParamsToJson(JsonNode *node, const TextDictionary &params)
{
    if (!node)
        return;
    // Each pair is added without looking for an existing member of that name first.
    for (const TextDictionary::Item &item : params.items()) {
        if (SameTextTrim(item.first, QStringLiteral("target")) || SameTextTrim(item.first, QStringLiteral("enabled")))
            continue;
        node->addText(item.first, item.second);
    }
}
