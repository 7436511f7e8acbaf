// The component box: the kinds of objects and data sources an author adds
// to the open theme, by dragging one onto the canvas (or the data-source
// strip) or by a double click.
#pragma once

#include <QListWidget>

#include <memory>

class JsonNode;
class QMimeData;

namespace designer {

class TFrmQuillmark;
class TDesignTreeItem;

// The drag data of a component: "<box>:<type name>", box "control" or "ds".
inline constexpr char ComponentMimeType[] = "application/x-quillmark-component";
inline constexpr char ComponentControlBox[] = "control";
inline constexpr char ComponentDataSourceBox[] = "ds";

// The registered kinds of each list, in the box's order (their descriptors'
// places); the kinds are registered first when no theme was opened yet.
QStringList ComponentControlTypes();
QStringList ComponentDataSourceTypes();

// A list of the box: its items carry their type name (Qt::UserRole) and
// are dragged as component data; nothing is dropped into it.
class TComponentList : public QListWidget
{
    Q_OBJECT
public:
    TComponentList(const char *box, QWidget *parent = nullptr);
    QString box() const { return m_box; }
    // An item for the kind of that type name, with the kind's picture.
    void AddYObjectToBox(const QString &aTitle);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;

private:
    QString m_box;
};

// Fills both lists with the registered kinds.
void InitComponentBox(TComponentList *controls, TComponentList *sources);

// Reads component drag data; false for anything else.
bool ReadComponentMime(const QMimeData *data, QString *box, QString *type);

// The entry of a new object: a member named after the type with its first
// letter in lower case, holding "name", the members its kind starts with
// (a text: "text" holding its name, "height" 22, "width" 100 ...), then
// "left" and "top".
std::unique_ptr<JsonNode> NewObjectEntry(const QString &aClassName, const QString &aName, int x, int y);
// The entry of a new data source: "name" only.
std::unique_ptr<JsonNode> NewDataSourceEntry(const QString &aClassName, const QString &aName);

// Adding to the open theme (all need the form's theme tree and loader).
// The new object goes next to the selected object, into the selected page,
// or into the first page; its node is selected. Null when nothing was made.
TDesignTreeItem *AddNewObj(TFrmQuillmark &form, const QString &aClassName, int x, int y);
// The object from its entry under a parent control; the new node.
TDesignTreeItem *AddYObjByName(TFrmQuillmark &form, const QString &aClassName, QObject *aParent, int x, int y);
// A data source; its node (selected) and strip item are added.
TDesignTreeItem *AddNewDS(TFrmQuillmark &form, const QString &aClassName);

} // namespace designer
