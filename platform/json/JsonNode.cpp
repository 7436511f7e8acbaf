/*
 * Holds a JSON document as a tree in which each node owns its children, and converts it from and
 * to bytes. Loading checks the size, brings the bytes to UTF-8 and runs a parser whose events
 * JsonNodeBuilder turns into nodes. The value setters pass through setKind, which wipes the old
 * value and children first. Numbers held in texts are read by readNumber, for the getters as well
 * as for setText and setTextKeepKind. Writing walks the tree in writeTo, and a float's text always
 * shows a point or an exponent, so its kind survives a reload.
 */
#include "platform/json/JsonNode.h"

#include "platform/os/AtomicFile.h"
#include "platform/os/CodePage.h"
#include "platform/os/ThemeBudget.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace {

// JSON number grammar; the kind of a text decides how addText stores it.
enum class NumberShape { None, Integer, Float };

// Walks the bytes once and accepts the text only when the walk ends exactly at its end. "-0" is
// Integer and "-1.5e3" is Float; "+1", ".5", "1.", "12abc" and an empty text are None.
NumberShape numberShape(const QByteArray &s)
{
    int i = 0;
    const int n = int(s.size());
    if (i < n && s[i] == '-')
        ++i;
    if (i >= n)
        return NumberShape::None;
    // A leading zero stands alone: for "007" the walk stops after the first digit and the end test
    // turns the text down.
    if (s[i] == '0') {
        ++i;
    } else if (s[i] >= '1' && s[i] <= '9') {
        while (i < n && s[i] >= '0' && s[i] <= '9')
            ++i;
    } else {
        return NumberShape::None;
    }
    bool isFloat = false;
    if (i < n && s[i] == '.') {
        ++i;
        const int start = i;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == start)
            return NumberShape::None;
        isFloat = true;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        const int start = i;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == start)
            return NumberShape::None;
        isFloat = true;
    }
    if (i != n)
        return NumberShape::None;
    return isFloat ? NumberShape::Float : NumberShape::Integer;
}

// from_chars takes no notice of the locale and reports a value out of range through ec, so
// "9223372036854775808", one above the largest qint64, is refused.
bool parseInt64(const QByteArray &s, qint64 &out)
{
    const char *end = s.constData() + s.size();
    auto [ptr, ec] = std::from_chars(s.constData(), end, out);
    return ec == std::errc() && ptr == end;
}

bool parseDouble(const QByteArray &s, double &out)
{
    const char *end = s.constData() + s.size();
    auto [ptr, ec] = std::from_chars(s.constData(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A text that holds a JSON number: its kind and value. Integers too large
// for 64 bits are not numbers here, so their digits are never lost.
NumberShape readNumber(const QString &text, qint64 &i, double &d)
{
    const QByteArray s = text.toLatin1();
    const NumberShape shape = numberShape(s);
    if (shape == NumberShape::Integer)
        return parseInt64(s, i) ? NumberShape::Integer : NumberShape::None;
    if (shape == NumberShape::Float)
        return parseDouble(s, d) ? NumberShape::Float : NumberShape::None;
    return NumberShape::None;
}

// to_chars without a precision writes the fewest digits that read back to the same T, so the type
// matters: 0.3f gives "0.3" as a float but a long tail once widened to double.
template<typename T>
QString shortestText(T value)
{
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    char buffer[64];
    const T magnitude = std::fabs(value);
    // Fixed notation is kept to a range where the text stays short enough for the buffer: 1e20 is
    // written with 21 digits and ".0", 1e21 as "1e+21" and 1e-7 as "1e-07".
    const bool fixed = magnitude == 0 || (magnitude >= T(1e-6) && magnitude < T(1e21));
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                fixed ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // keep the float kind visible so "1.0" reads back as a float
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

void writeEscaped(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        // The unsigned copy matters where char is signed: the bytes of a multi-byte UTF-8
        // character would be negative there and pass the test for control characters below.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Leaves value untouched when the text is no truth word, as with "yes" or "2". Case and outer
// spaces do not matter.
bool truthOfText(const QString &text, bool &value)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("-1")) {
        value = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

} // namespace

// Builds the node tree from the parser's events, so that order, duplicate
// names and number kinds arrive exactly as written.
class JsonNodeBuilder : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit JsonNodeBuilder(const vt::ThemeLimits &limits) : maxNodes_(limits.documentNodes), maxDepth_(limits.documentDepth) {}

    std::unique_ptr<JsonNode> root;
    QString error;

    // The handlers answer true to go on. A nullptr from value converts to false and stops the
    // parser.
    bool null() override { return value(JsonNode::Kind::Null); }
    bool boolean(bool v) override
    {
        JsonNode *n = value(JsonNode::Kind::Bool);
        if (n)
            n->bool_ = v;
        return n;
    }
    bool number_integer(number_integer_t v) override
    {
        JsonNode *n = value(JsonNode::Kind::Integer);
        if (n)
            n->int_ = v;
        return n;
    }
    // Whole numbers without a minus sign arrive here. Up to 9223372036854775807 they become
    // Integer; larger ones become Float, which may round them. This differs from readNumber, which
    // does not take such a text as a number.
    bool number_unsigned(number_unsigned_t v) override
    {
        if (v <= number_unsigned_t(std::numeric_limits<qint64>::max()))
            return number_integer(number_integer_t(v));
        JsonNode *n = value(JsonNode::Kind::Float);
        if (n)
            n->float_ = double(v);
        return n;
    }
    bool number_float(number_float_t v, const string_t &) override
    {
        JsonNode *n = value(JsonNode::Kind::Float);
        if (n)
            n->float_ = v;
        return n;
    }
    bool string(string_t &v) override
    {
        JsonNode *n = value(JsonNode::Kind::String);
        if (n)
            n->string_ = QString::fromStdString(v);
        return n;
    }
    bool binary(binary_t &) override { return false; }
    bool start_object(std::size_t) override { return open(JsonNode::Kind::Object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonNode::Kind::Array); }
    bool end_array() override { return close(); }
    // The name comes before its value, so it is held until value creates the member.
    bool key(string_t &v) override
    {
        pendingName_ = QString::fromStdString(v);
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &ex) override
    {
        QString message = QString::fromUtf8(ex.what());
        // The library puts its exception name in brackets before the message; the text after "] "
        // is what the user gets to read.
        const int close = message.indexOf(QLatin1String("] "));
        if (message.startsWith(QLatin1Char('[')) && close > 0)
            message = message.mid(close + 2);
        error = message;
        return false;
    }

private:
    // Creates one node and hangs it under the innermost open container, or makes it the root when
    // none is open. Containers count towards the limit like scalars, and the count is checked
    // before the node is made.
    JsonNode *value(JsonNode::Kind kind)
    {
        if (++nodes_ > maxNodes_) {
            error = QStringLiteral("the document holds more than %1 values").arg(maxNodes_);
            return nullptr;
        }
        auto node = std::make_unique<JsonNode>(kind);
        JsonNode *raw = node.get();
        if (stack_.empty()) {
            root = std::move(node);
        } else {
            JsonNode *top = stack_.back();
            if (top->isObject())
                raw->name_ = pendingName_;
            pendingName_.clear();
            top->append(std::move(node));
        }
        return raw;
    }
    bool open(JsonNode::Kind kind)
    {
        // The stack holds the containers open so far. With a limit of 2, "[[1]]" passes and
        // "[[[1]]]" fails at the third bracket; the scalar inside adds no level.
        if (int(stack_.size()) >= maxDepth_) {
            error = QStringLiteral("the document is nested deeper than %1 levels").arg(maxDepth_);
            return false;
        }
        JsonNode *n = value(kind);
        if (!n)
            return false;
        stack_.push_back(n);
        return true;
    }
    bool close()
    {
        stack_.pop_back();
        return true;
    }

    // Open containers from the root inwards, not owned. The pointers stay valid while siblings are
    // appended, because the nodes live in their own allocations and the lists hold just the owning
    // pointers.
    std::vector<JsonNode *> stack_;
    QString pendingName_;
    qint64 nodes_ = 0;
    qint64 maxNodes_;
    int maxDepth_;
};

JsonNode::JsonNode(Kind kind, const QString &name) : kind_(kind), name_(name) {}

JsonNode::~JsonNode() = default;

// The name goes in through the constructor, since assign does not copy it.
std::unique_ptr<JsonNode> JsonNode::clone() const
{
    auto copy = std::make_unique<JsonNode>(kind_, name_);
    copy->assign(*this);
    return copy;
}

// Takes over the kind, the value and deep copies of the children. This node's own name and parent
// stay, so a member can be overwritten in its place.
void JsonNode::assign(const JsonNode &other)
{
    if (&other == this)
        return;
    // copy first: the other node may live below this one
    std::vector<std::unique_ptr<JsonNode>> copies;
    copies.reserve(other.items_.size());
    for (const auto &child : other.items_)
        copies.push_back(child->clone());
    kind_ = other.kind_;
    bool_ = other.bool_;
    int_ = other.int_;
    float_ = other.float_;
    string_ = other.string_;
    items_ = std::move(copies);
    // The copies were not added through adopt, so they learn their parent here.
    for (auto &child : items_)
        child->parent_ = this;
}

JsonNode *JsonNode::at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return items_[size_t(index)].get();
}

int JsonNode::indexOf(const JsonNode *child) const
{
    for (int i = 0; i < count(); ++i)
        if (items_[size_t(i)].get() == child)
            return i;
    return -1;
}

int JsonNode::indexOfName(const QString &name) const
{
    if (!isObject())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (items_[size_t(i)]->name_ == name)
            return i;
    return -1;
}

// Gives the first of several members with that name. A missing name travels as -1 into at, which
// turns it into nullptr.
JsonNode *JsonNode::find(const QString &name) const
{
    return at(indexOfName(name));
}

std::vector<JsonNode *> JsonNode::findAll(const QString &name) const
{
    std::vector<JsonNode *> found;
    if (isObject())
        for (const auto &child : items_)
            if (child->name_ == name)
                found.push_back(child.get());
    return found;
}

// Resolves a path step by step: for "a.b[1]" the point looks up a, the bracket looks up b and then
// takes its item 1. An empty path gives this node. Names that contain a point or an opening
// bracket cannot be reached this way.
JsonNode *JsonNode::findPath(const QString &path) const
{
    const JsonNode *node = this;
    QString step;
    auto takeName = [&]() -> bool {
        // No pending name is fine: that happens after a bracket, as in "a[0].b" or "[0][1]".
        if (step.isEmpty())
            return true;
        node = node->find(step);
        step.clear();
        return node != nullptr;
    };
    for (int i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('.')) {
            if (!takeName())
                return nullptr;
        } else if (c == QLatin1Char('[')) {
            if (!takeName())
                return nullptr;
            const int close = path.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return nullptr;
            bool ok = false;
            // A text that is no whole number fails through ok, a negative or too large index
            // through at.
            const int index = path.mid(i + 1, close - i - 1).trimmed().toInt(&ok);
            if (!ok || !node->isContainer())
                return nullptr;
            node = node->at(index);
            if (!node)
                return nullptr;
            i = close;
        } else {
            step += c;
        }
    }
    if (!takeName())
        return nullptr;
    return const_cast<JsonNode *>(node);
}

void JsonNode::adopt(JsonNode *child)
{
    // A scalar that gets a child turns into a container and loses its value: an Array for a
    // nameless child, an Object for a named one. On a Null node add("a", ...) therefore makes an
    // object.
    if (!isContainer()) {
        setKind(child->name_.isEmpty() && items_.empty() ? Kind::Array : Kind::Object);
    }
    child->parent_ = this;
    // Array items carry no name, even if the child had one before.
    if (isArray())
        child->name_.clear();
}

JsonNode *JsonNode::append(std::unique_ptr<JsonNode> child)
{
    return insert(count(), std::move(child));
}

JsonNode *JsonNode::insert(int index, std::unique_ptr<JsonNode> child)
{
    if (!child)
        return nullptr;
    JsonNode *raw = child.get();
    // adopt comes before the clamp because it may change this node's kind and empty its list. The
    // clamp then sees the final count: -1 inserts at the front, 99 in a list of three at the end.
    adopt(raw);
    index = std::clamp(index, 0, count());
    items_.insert(items_.begin() + index, std::move(child));
    return raw;
}

JsonNode *JsonNode::add(const QString &name, Kind kind)
{
    return append(std::make_unique<JsonNode>(kind, name));
}

JsonNode *JsonNode::addString(const QString &name, const QString &value)
{
    JsonNode *n = add(name, Kind::String);
    n->string_ = value;
    return n;
}

JsonNode *JsonNode::addInt(const QString &name, qint64 value)
{
    JsonNode *n = add(name, Kind::Integer);
    n->int_ = value;
    return n;
}

JsonNode *JsonNode::addFloat(const QString &name, double value)
{
    JsonNode *n = add(name, Kind::Float);
    // setFloat turns infinity and NaN into 0, which a direct write to the field would let through.
    n->setFloat(value);
    return n;
}

JsonNode *JsonNode::addBool(const QString &name, bool value)
{
    JsonNode *n = add(name, Kind::Bool);
    n->bool_ = value;
    return n;
}

JsonNode *JsonNode::addNull(const QString &name) { return add(name, Kind::Null); }
JsonNode *JsonNode::addObject(const QString &name) { return add(name, Kind::Object); }
JsonNode *JsonNode::addArray(const QString &name) { return add(name, Kind::Array); }

JsonNode *JsonNode::addText(const QString &name, const QString &text)
{
    // Null is a placeholder; setText picks the final kind and leaves the name alone: "27" becomes
    // Integer, "1.5" Float, "true" Bool.
    JsonNode *n = add(name, Kind::Null);
    n->setText(text);
    return n;
}

// Ownership passes to the caller, and the child forgets its parent so that it can be inserted
// elsewhere.
std::unique_ptr<JsonNode> JsonNode::take(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    std::unique_ptr<JsonNode> child = std::move(items_[size_t(index)]);
    items_.erase(items_.begin() + index);
    child->parent_ = nullptr;
    return child;
}

bool JsonNode::remove(const QString &name)
{
    const int index = indexOfName(name);
    if (index < 0)
        return false;
    removeAt(index);
    return true;
}

void JsonNode::removeAt(int index)
{
    // The returned pointer is dropped at once, which destroys the child with everything below it.
    // An index out of range does nothing.
    take(index);
}

void JsonNode::clear()
{
    // The kind stays, so an object becomes an empty object and not null.
    items_.clear();
}

QString JsonNode::toText() const
{
    switch (kind_) {
    case Kind::Null: return {};
    case Kind::Bool: return bool_ ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Integer: return QString::number(int_);
    case Kind::Float: return floatText(float_);
    // The bare text without quotes or escapes; strings inside a container come out quoted through
    // toJson below.
    case Kind::String: return string_;
    case Kind::Array:
    case Kind::Object: return QString::fromUtf8(toJson(Format::Compact));
    }
    return {};
}

qint64 JsonNode::toInt(qint64 fallback) const
{
    switch (kind_) {
    case Kind::Bool: return bool_ ? 1 : 0;
    case Kind::Integer: return int_;
    case Kind::Float:
        // The bounds lie just inside the range of qint64, as casting a double beyond it is
        // undefined. NaN fails both comparisons and gives the fallback. In the default rounding
        // mode halves go to the even neighbour, so 2.5 gives 2.
        if (float_ >= -9.2e18 && float_ <= 9.2e18)
            return qint64(std::nearbyint(float_));
        return fallback;
    case Kind::String: {
        qint64 i = 0;
        double d = 0;
        // Outer spaces are allowed here: " 27 " gives 27. setText does not trim, so the same text
        // stays a String there.
        switch (readNumber(string_.trimmed(), i, d)) {
        case NumberShape::Integer: return i;
        case NumberShape::Float:
            if (d >= -9.2e18 && d <= 9.2e18)
                return qint64(std::nearbyint(d));
            return fallback;
        case NumberShape::None: return fallback;
        }
        return fallback;
    }
    default: return fallback;
    }
}

double JsonNode::toFloat(double fallback) const
{
    switch (kind_) {
    case Kind::Bool: return bool_ ? 1 : 0;
    case Kind::Integer: return double(int_);
    case Kind::Float: return float_;
    case Kind::String: {
        qint64 i = 0;
        double d = 0;
        // Digits too large for 64 bits are no number to readNumber and give the fallback, although
        // a double could hold them roughly.
        switch (readNumber(string_.trimmed(), i, d)) {
        case NumberShape::Integer: return double(i);
        case NumberShape::Float: return d;
        case NumberShape::None: return fallback;
        }
        return fallback;
    }
    default: return fallback;
    }
}

// Numbers and texts follow different rules: the Integer 2 is true because it is not zero, while
// the text "2" is no truth word and gives the fallback.
bool JsonNode::toBool(bool fallback) const
{
    switch (kind_) {
    case Kind::Bool: return bool_;
    case Kind::Integer: return int_ != 0;
    case Kind::Float: return float_ != 0;
    case Kind::String: {
        bool v = fallback;
        return truthOfText(string_, v) ? v : fallback;
    }
    default: return fallback;
    }
}

// Wipes the value and destroys the children even when the kind stays the same, so pointers to
// children are invalid afterwards. Name and parent are kept.
void JsonNode::setKind(Kind kind)
{
    kind_ = kind;
    bool_ = false;
    int_ = 0;
    float_ = 0;
    string_.clear();
    items_.clear();
}

void JsonNode::setNull() { setKind(Kind::Null); }

void JsonNode::setString(const QString &value)
{
    setKind(Kind::String);
    string_ = value;
}

void JsonNode::setInt(qint64 value)
{
    setKind(Kind::Integer);
    int_ = value;
}

void JsonNode::setFloat(double value)
{
    setKind(Kind::Float);
    float_ = std::isfinite(value) ? value : 0.0;
}

void JsonNode::setSingle(float value)
{
    // store the double that the single's shortest text names, so that 0.3f
    // is written as "0.3" and not as "0.30000001192092896"
    double d = 0;
    // A single that is not finite comes out of singleText as "0.0" and is stored as 0.
    parseDouble(singleText(value).toLatin1(), d);
    setFloat(d);
}

void JsonNode::setBool(bool value)
{
    setKind(Kind::Bool);
    bool_ = value;
}

// Returns false and leaves the node unchanged when the text does not fit a Bool or a number. An
// Integer still turns into a Float for a text such as "2.5".
bool JsonNode::setTextKeepKind(const QString &text)
{
    switch (kind_) {
    case Kind::String:
        string_ = text;
        return true;
    case Kind::Bool: {
        bool v = false;
        if (!truthOfText(text, v))
            return false;
        bool_ = v;
        return true;
    }
    case Kind::Integer:
    case Kind::Float: {
        qint64 i = 0;
        double d = 0;
        switch (readNumber(text.trimmed(), i, d)) {
        case NumberShape::Integer:
            // "27" given to a Float member is stored as 27.0 and written with its point.
            if (kind_ == Kind::Float)
                setFloat(double(i));
            else
                setInt(i);
            return true;
        case NumberShape::Float:
            // an integer member given a whole number stays whole ("27.0")
            if (kind_ == Kind::Integer && d == std::floor(d) && std::fabs(d) < 9.0e15)
                setInt(qint64(d));
            else
                setFloat(d);
            return true;
        case NumberShape::None:
            return false;
        }
        return false;
    }
    // These kinds hold no scalar form to keep, so the text decides the kind; a container loses its
    // children.
    case Kind::Null:
    case Kind::Array:
    case Kind::Object:
        setText(text);
        return true;
    }
    return false;
}

// The text must match exactly, without trimming or change of case: " 27", "True" and "null" all
// become strings, and "1" becomes an Integer rather than a Bool.
void JsonNode::setText(const QString &text)
{
    qint64 i = 0;
    double d = 0;
    switch (readNumber(text, i, d)) {
    case NumberShape::Integer: setInt(i); return;
    case NumberShape::Float: setFloat(d); return;
    case NumberShape::None: break;
    }
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        setBool(text == QLatin1String("true"));
    else
        setString(text);
}

// Runs the text through setText, so the answer is Integer, Float, Bool or String and matches what
// addText would store.
JsonNode::Kind JsonNode::kindOfText(const QString &text)
{
    JsonNode probe;
    probe.setText(text);
    return probe.kind();
}

QString JsonNode::floatText(double value) { return shortestText(value); }
QString JsonNode::singleText(float value) { return shortestText(value); }

// Appends to out, so that one buffer serves the whole recursion.
void JsonNode::writeTo(QByteArray &out, Format format, int depth) const
{
    switch (kind_) {
    case Kind::Null: out += "null"; return;
    case Kind::Bool: out += bool_ ? "true" : "false"; return;
    case Kind::Integer: out += QByteArray::number(int_); return;
    case Kind::Float: out += floatText(float_).toLatin1(); return;
    case Kind::String: writeEscaped(out, string_); return;
    case Kind::Array:
    case Kind::Object: break;
    }
    const bool object = isObject();
    const char open = object ? '{' : '[';
    const char close = object ? '}' : ']';
    out += open;
    // An empty container stays on one line as {} or [] in both formats.
    if (items_.empty()) {
        out += close;
        return;
    }
    const bool indented = format == Format::Indented;
    // The opening bracket follows the name the parent wrote, so the indent is for the children and
    // the closing bracket: at depth 1 the children get 4 spaces and the bracket 2.
    const QByteArray inner(indented ? (depth + 1) * 2 : 0, ' ');
    for (size_t i = 0; i < items_.size(); ++i) {
        if (indented) {
            out += '\n';
            out += inner;
        }
        if (object) {
            writeEscaped(out, items_[i]->name_);
            out += indented ? ": " : ":";
        }
        items_[i]->writeTo(out, format, depth + 1);
        if (i + 1 < items_.size())
            out += ',';
    }
    if (indented) {
        out += '\n';
        out += QByteArray(depth * 2, ' ');
    }
    out += close;
}

QByteArray JsonNode::toJson(Format format) const
{
    QByteArray out;
    writeTo(out, format, 0);
    return out;
}

QByteArray JsonNode::toFileBytes() const
{
    // The three bytes are the UTF-8 byte order mark, which parse strips again.
    return QByteArrayLiteral("\xEF\xBB\xBF") + toJson(Format::Indented) + '\n';
}

std::unique_ptr<JsonNode> JsonNode::parse(const QByteArray &bytes, QString *error)
{
    const vt::ThemeLimits limits = vt::CurrentThemeLimits();
    // The limit applies to the bytes as given, before any decoding. The shift by 20 turns bytes
    // into MiB for the message: 8388608 gives 8.
    if (bytes.size() > limits.documentBytes) {
        if (error)
            *error = QStringLiteral("the document is larger than %1 MiB").arg(limits.documentBytes >> 20);
        return nullptr;
    }
    QByteArray utf8;
    // The UTF-8 mark is tested first and cut off. UTF-16 marks and bytes that are not valid UTF-8
    // go through DecodeTextBytes, since the parser expects UTF-8.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        utf8 = bytes.mid(3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || !IsValidUtf8(bytes)) {
        utf8 = DecodeTextBytes(bytes).text.toUtf8();
    } else {
        utf8 = bytes;
    }
    JsonNodeBuilder builder(limits);
    bool ok = false;
    try {
        // The two flags make the parser refuse anything after the document's end and skip
        // comments.
        ok = nlohmann::json::sax_parse(utf8.constData(), utf8.constData() + utf8.size(), &builder,
                                       nlohmann::json::input_format_t::json, true, true);
    } catch (const std::exception &ex) {
        // An exception thrown while parsing ends here as a message, so callers see nullptr like
        // for any other failure.
        builder.error = QString::fromUtf8(ex.what());
        ok = false;
    }
    // After a failure root may hold the part read so far; it is dropped together with the builder.
    if (!ok || !builder.root) {
        if (error)
            *error = builder.error.isEmpty() ? QStringLiteral("not a JSON document") : builder.error;
        return nullptr;
    }
    if (error)
        error->clear();
    return std::move(builder.root);
}

std::unique_ptr<JsonNode> JsonNode::parseText(const QString &text, QString *error)
{
    return parse(text.toUtf8(), error);
}

std::unique_ptr<JsonNode> JsonNode::loadFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.exists()) {
        if (error)
            *error = QStringLiteral("%1: the file does not exist").arg(path);
        return nullptr;
    }
    const qint64 maxBytes = vt::CurrentThemeLimits().documentBytes;
    // Checked before reading, so an oversized file is not loaded into memory first.
    if (file.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("%1: the file is larger than %2 MiB").arg(path).arg(maxBytes >> 20);
        return nullptr;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return nullptr;
    }
    QString message;
    // The local message lets the path be put in front and works when the caller passes no error.
    // On success the caller's error is left as it was, while parse itself clears its own.
    auto root = parse(file.readAll(), &message);
    if (!root && error)
        *error = QStringLiteral("%1: %2").arg(path, message);
    return root;
}

bool JsonNode::saveFile(const QString &path, QString *error) const
{
    // The complete bytes are built in memory before the write begins.
    return vt::os::WriteFileAtomic(path, toFileBytes(), error);
}
