/*
 * Carries the differences between two views of an object over to a third node while disturbing
 * that node as little as possible. ApplyChanges pairs the members of both views by name and
 * occurrence, skips pairs that SameMeaning calls equal and looks up the rest in the target through
 * MatchMember. Objects present on all three sides are entered recursively; other changes go to
 * TakeValueKeepKind, which converts the value to the kind the target has. For containers that
 * function and mergeContainer call each other level by level.
 */
#include "platform/json/JsonMerge.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace json_merge {

namespace {

bool isScalar(const JsonNode &n)
{
    return !n.isContainer();
}

// A number of either kind, or a text that holds a JSON number.
bool numberOf(const JsonNode &n, double &out)
{
    if (n.isNumber()) {
        out = n.toFloat();
        return true;
    }
    if (!n.isString())
        return false;
    const QString t = n.toText().trimmed();
    const JsonNode::Kind k = JsonNode::kindOfText(t);
    if (k != JsonNode::Kind::Integer && k != JsonNode::Kind::Float)
        return false;
    JsonNode probe;
    // setText gives the probe the number kind of the text, so toFloat reads a number and needs no
    // fallback.
    probe.setText(t);
    out = probe.toFloat();
    return true;
}

// Accepts 0, 1 and -1 and their texts as truth values. A number such as 2 is none, so SameMeaning
// holds true and 2 to be different.
bool truthOf(const JsonNode &n, bool &out)
{
    switch (n.kind()) {
    case JsonNode::Kind::Bool:
        out = n.toBool();
        return true;
    case JsonNode::Kind::Integer:
    case JsonNode::Kind::Float: {
        const double d = n.toFloat();
        if (d != 0 && d != 1 && d != -1)
            return false;
        out = d != 0;
        return true;
    }
    case JsonNode::Kind::String: {
        const QString t = n.toText().trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1")) {
            out = true;
            return true;
        }
        if (t == QLatin1String("false") || t == QLatin1String("0")) {
            out = false;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool sameNumber(double x, double y)
{
    // The second test lets a widened single match its short text: 0.10000000149011612 and 0.1 are
    // different doubles but the same float.
    return x == y || float(x) == float(y);
}

// "0, 0,0,255" and "0,0,0,255": lists of two or more numbers.
bool sameNumberList(const QString &a, const QString &b)
{
    // Both need a comma, so the single texts "1" and "1.0" stay different texts.
    if (!a.contains(QLatin1Char(',')) || !b.contains(QLatin1Char(',')))
        return false;
    const QStringList pa = a.split(QLatin1Char(','));
    const QStringList pb = b.split(QLatin1Char(','));
    if (pa.size() != pb.size())
        return false;
    for (qsizetype i = 0; i < pa.size(); ++i) {
        JsonNode x(JsonNode::Kind::String), y(JsonNode::Kind::String);
        x.setString(pa[i]);
        y.setString(pb[i]);
        double dx = 0, dy = 0;
        if (!numberOf(x, dx) || !numberOf(y, dy) || !sameNumber(dx, dy))
            return false;
    }
    return true;
}

// The zero-based rank among members of the same name: in a, b, a the member at index 2 has rank 1.
int occurrenceOf(const JsonNode &parent, int index)
{
    const QString &name = parent.at(index)->name();
    int k = 0;
    for (int i = 0; i < index; ++i)
        if (parent.at(i)->name() == name)
            ++k;
    return k;
}

int countOf(const JsonNode &parent, const QString &name)
{
    int n = 0;
    for (const auto &item : parent.items())
        if (item->name() == name)
            ++n;
    return n;
}

JsonNode *nthOf(const JsonNode &parent, const QString &name, int occurrence)
{
    int k = 0;
    // k grows on a name match alone, because && skips the increment for other names.
    for (const auto &item : parent.items())
        if (item->name() == name && k++ == occurrence)
            return item.get();
    return nullptr;
}

// The value's structure with the target's forms where they mean the same.
void mergeContainer(JsonNode &target, const JsonNode &value)
{
    // The result is built aside, since t points into the target and the closing assign replaces
    // the target's children. Members the value lacks are gone afterwards, and the order is that of
    // the value.
    JsonNode merged(value.kind());
    for (int i = 0; i < value.count(); ++i) {
        const JsonNode *v = value.at(i);
        const JsonNode *t = nullptr;
        // Object members pair by name, array items by position; at gives nullptr past the end of a
        // shorter target array, and the item is then cloned from the value.
        if (value.isObject())
            t = MatchMember(target, v->name(), occurrenceOf(value, i), countOf(value, v->name()));
        else if (target.isArray())
            t = target.at(i);
        std::unique_ptr<JsonNode> item;
        if (t) {
            item = t->clone();
            TakeValueKeepKind(*item, *v);
        } else {
            item = v->clone();
        }
        // MatchMember may have found a name in other case; the clone then takes the spelling of
        // the value.
        item->setName(v->name());
        merged.append(std::move(item));
    }
    target.assign(merged);
}

} // namespace

bool SameMeaning(const JsonNode &a, const JsonNode &b)
{
    if (a.kind() == b.kind()) {
        switch (a.kind()) {
        case JsonNode::Kind::Null: return true;
        case JsonNode::Kind::Bool: return a.toBool() == b.toBool();
        case JsonNode::Kind::Integer: return a.toInt() == b.toInt();
        case JsonNode::Kind::Float: return sameNumber(a.toFloat(), b.toFloat());
        case JsonNode::Kind::String: return a.toText() == b.toText() || sameNumberList(a.toText(), b.toText());
        case JsonNode::Kind::Array:
        case JsonNode::Kind::Object:
            if (a.count() != b.count())
                return false;
            // Order counts: {"a":1,"b":2} and {"b":2,"a":1} do not mean the same here.
            for (int i = 0; i < a.count(); ++i) {
                if (a.isObject() && a.at(i)->name() != b.at(i)->name())
                    return false;
                if (!SameMeaning(*a.at(i), *b.at(i)))
                    return false;
            }
            return true;
        }
        return false;
    }
    // With different kinds, a container equals nothing and null equals nothing.
    if (!isScalar(a) || !isScalar(b) || a.isNull() || b.isNull())
        return false;
    if (a.isBool() || b.isBool()) {
        bool x = false, y = false;
        return truthOf(a, x) && truthOf(b, y) && x == y;
    }
    double x = 0, y = 0;
    return numberOf(a, x) && numberOf(b, y) && sameNumber(x, y);
}

void TakeValueKeepKind(JsonNode &target, const JsonNode &value)
{
    // Leaving early keeps the written form: a target text "1e3" given the number 1000 stays "1e3".
    if (SameMeaning(target, value))
        return;
    if (target.isContainer() || value.isContainer()) {
        if (target.kind() == value.kind())
            mergeContainer(target, value);
        else
            target.assign(value);
        return;
    }
    double number = 0;
    switch (target.kind()) {
    case JsonNode::Kind::String:
        target.setString(value.toText());
        return;
    case JsonNode::Kind::Integer:
        // A value of 27.0 is stored as 27, while 27.5 turns the Integer member into a Float.
        if (numberOf(value, number) && !value.isBool()) {
            // whole numbers stay whole
            if (number == std::floor(number) && std::fabs(number) < 9.0e15)
                target.setInt(qint64(number));
            else
                target.setFloat(number);
            return;
        }
        break;
    case JsonNode::Kind::Float:
        if (numberOf(value, number) && !value.isBool()) {
            target.setFloat(number);
            return;
        }
        break;
    case JsonNode::Kind::Bool: {
        bool truth = false;
        if (truthOf(value, truth)) {
            target.setBool(truth);
            return;
        }
        break;
    }
    default:
        break;
    }
    // The value does not fit the kind, as with the text "abc" for an Integer, so the kind gives
    // way. assign leaves the member's name as it was.
    target.assign(value);
}

JsonNode *MatchMember(const JsonNode &target, const QString &name, int occurrence, int count)
{
    if (!target.isObject())
        return nullptr;
    // For a repeated name the rank decides and the case must match; there is no fallback to
    // another entry.
    if (count > 1)
        return nthOf(target, name, occurrence);
    JsonNode *found = nullptr;
    // The loop runs on after a hit so that the last member of that name wins.
    for (const auto &item : target.items())
        if (item->name() == name)
            found = item.get();
    if (found)
        return found;
    for (const auto &item : target.items())
        if (item->name().compare(name, Qt::CaseInsensitive) == 0)
            found = item.get();
    return found;
}

void ApplyChanges(JsonNode &target, const JsonNode &before, const JsonNode &after)
{
    if (!target.isObject() || !after.isObject() || SameMeaning(before, after))
        return;
    for (int i = 0; i < after.count(); ++i) {
        const JsonNode *a = after.at(i);
        const int k = occurrenceOf(after, i);
        const int n = countOf(after, a->name());
        // b is the earlier state of the same entry, or nullptr when the entry is new or the
        // earlier view was no object.
        const JsonNode *b = before.isObject() ? nthOf(before, a->name(), k) : nullptr;
        if (b && SameMeaning(*b, *a))
            continue;
        JsonNode *t = MatchMember(target, a->name(), k, n);
        if (!t) {
            target.append(a->clone());
            continue;
        }
        if (SameMeaning(*t, *a))
            continue;
        // Recursion touches the changed members alone and so keeps members of t that the views do
        // not know. TakeValueKeepKind would rebuild t from the members of a and lose them.
        if (t->isObject() && a->isObject() && b && b->isObject())
            ApplyChanges(*t, *b, *a);
        else
            TakeValueKeepKind(*t, *a);
    }
    if (!before.isObject())
        return;
    // Members gone from the view: the value went back to its default or the
    // thing was removed.
    for (int i = before.count() - 1; i >= 0; --i) {
        // Going backwards keeps the ranks valid: with three entries of one name cut to one, rank 2
        // is removed first and rank 1 still names the right entry.
        const JsonNode *b = before.at(i);
        const int k = occurrenceOf(before, i);
        if (nthOf(after, b->name(), k))
            continue;
        JsonNode *t = MatchMember(target, b->name(), k, countOf(before, b->name()));
        if (t)
            target.removeAt(target.indexOf(t));
    }
}

} // namespace json_merge
