#pragma once
// The JSON node every theme document is read into and written from.
//
// Unlike QJsonDocument it keeps what stored themes rely on: members stay in
// document (or insertion) order, duplicate member names are kept and
// iterated in order (a lookup by name finds the first), and a number keeps
// its kind, so "1" stays an integer and "1.0" a float across a load and save.
// Files are read as UTF-8 with or without a byte-order mark, UTF-16 with a
// mark, or the legacy code page when the bytes are no valid UTF-8; comments
// are tolerated on read and never written. Files are written as UTF-8 with a
// byte-order mark, indented, with the shortest float texts.
// Every document is read against the theme budget (platform/os/ThemeBudget.h):
// one larger, nested deeper or holding more values than it allows is refused
// with a reason, and reading stops at the first value past the figure.
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class JsonNode
{
public:
    enum class Kind { Null, Bool, Integer, Float, String, Array, Object };
    enum class Format { Indented, Compact };

    explicit JsonNode(Kind kind = Kind::Null, const QString &name = {});
    ~JsonNode();
    JsonNode(const JsonNode &) = delete;
    JsonNode &operator=(const JsonNode &) = delete;

    // A deep copy; the copy has no parent.
    std::unique_ptr<JsonNode> clone() const;
    // Takes the kind, value and a deep copy of the children of another node;
    // keeps its own name and place.
    void assign(const JsonNode &other);

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isInteger() const { return kind_ == Kind::Integer; }
    bool isFloat() const { return kind_ == Kind::Float; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Float; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isContainer() const { return isArray() || isObject(); }

    const QString &name() const { return name_; }
    void setName(const QString &name) { name_ = name; }
    JsonNode *parent() const { return parent_; }

    // Members of an object or elements of an array, in order.
    int count() const { return int(items_.size()); }
    JsonNode *at(int index) const;
    const std::vector<std::unique_ptr<JsonNode>> &items() const { return items_; }
    int indexOf(const JsonNode *child) const;
    // Index of the first member of that name (case-sensitive), -1 when none.
    int indexOfName(const QString &name) const;
    // The first member of that name, or nullptr.
    JsonNode *find(const QString &name) const;
    // Every member of that name, in order.
    std::vector<JsonNode *> findAll(const QString &name) const;
    // A path of member names separated by "." with "[n]" for array elements:
    // "AirAndPollen[5].Value", "[0].Temperature.Metric.Value". nullptr when
    // any step is missing.
    JsonNode *findPath(const QString &path) const;

    // Appending turns a null node into an object (or into an array when the
    // name is empty and the node holds no members yet). Each returns the new
    // child, owned by this node.
    JsonNode *add(const QString &name, Kind kind);
    JsonNode *addString(const QString &name, const QString &value);
    JsonNode *addInt(const QString &name, qint64 value);
    JsonNode *addFloat(const QString &name, double value);
    JsonNode *addBool(const QString &name, bool value);
    JsonNode *addNull(const QString &name);
    JsonNode *addObject(const QString &name);
    JsonNode *addArray(const QString &name);
    // The kind is taken from the text: a JSON number becomes an integer or a
    // float, "true"/"false" a truth value, anything else a string.
    JsonNode *addText(const QString &name, const QString &text);
    JsonNode *append(std::unique_ptr<JsonNode> child);
    JsonNode *insert(int index, std::unique_ptr<JsonNode> child);
    std::unique_ptr<JsonNode> take(int index);
    // Removes the first member of that name; false when there is none.
    bool remove(const QString &name);
    void removeAt(int index);
    void clear();

    // The value as text: strings as they are, integers in decimal, floats
    // with "." and the shortest round-trip digits, "true"/"false", an empty
    // text for null, objects and arrays as compact JSON.
    QString toText() const;
    QString toString() const { return toText(); }
    qint64 toInt(qint64 fallback = 0) const;
    double toFloat(double fallback = 0) const;
    bool toBool(bool fallback = false) const;

    void setNull();
    void setString(const QString &value);
    void setInt(qint64 value);
    void setFloat(double value);
    // A single-precision value, kept with the digits a single shows ("0.3").
    void setSingle(float value);
    void setBool(bool value);
    void setKind(Kind kind); // empties the value
    // Sets the value from a text keeping the node's kind: a string takes the
    // text, a truth value parses "true"/"false"/"1"/"0"/"-1", a number parses
    // the number (an integer given a fraction becomes a float). Null and
    // containers take the kind of the text as addText does. False, and the
    // node unchanged, when the text does not fit the kind.
    bool setTextKeepKind(const QString &text);
    // Sets the value from a text, the kind taken from the text.
    void setText(const QString &text);

    QByteArray toJson(Format format = Format::Indented) const;
    // The bytes of a file: UTF-8 byte-order mark, indented JSON, newline.
    QByteArray toFileBytes() const;

    // Parses a document from bytes in any of the accepted encodings.
    // nullptr on error, with a message (line and column) in *error.
    static std::unique_ptr<JsonNode> parse(const QByteArray &bytes, QString *error = nullptr);
    static std::unique_ptr<JsonNode> parseText(const QString &text, QString *error = nullptr);
    // Reads a file; the error names the file and the problem.
    static std::unique_ptr<JsonNode> loadFile(const QString &path, QString *error = nullptr);
    // Writes the file atomically (a crash mid-write leaves the old file).
    bool saveFile(const QString &path, QString *error = nullptr) const;

    // Number texts as this node writes them.
    static QString floatText(double value);
    static QString singleText(float value);
    // The kind a text takes in addText/setText.
    static Kind kindOfText(const QString &text);

private:
    void adopt(JsonNode *child);
    void writeTo(QByteArray &out, Format format, int depth) const;

    Kind kind_ = Kind::Null;
    QString name_;
    JsonNode *parent_ = nullptr;
    bool bool_ = false;
    qint64 int_ = 0;
    double float_ = 0;
    QString string_;
    std::vector<std::unique_ptr<JsonNode>> items_;

    friend class JsonNodeBuilder;
};
