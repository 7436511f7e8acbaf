/*
 * Fills the component box from the kind registry and turns a choice in it into a new object or
 * data source of the open theme. A dragged item carries its box and type name as one text, which
 * ReadComponentMime takes apart again at the drop. Adding builds a JSON entry with a name obtained
 * from the design tree, hands it to the theme loader and then looks up the tree node of what the
 * loader made. The functions that add return null when the loader is missing, the kind is not
 * registered or loading fails.
 */
#include "designer/canvas/ComponentBox.h"

#include "designer/tree/DesignTree.h"
#include "designer/FrmQuillmark.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "scene/KindRegistry.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"
#include "datasources/DataSource.h"

#include <QFileInfo>

#include <algorithm>
#include <QMimeData>
#include <QTreeWidget>

namespace designer {

namespace {

QStringList boxTypes(vt::scene::KindCategory category)
{
    RegisterThemeClasses();
    QList<vt::scene::KindDescriptor> kinds;
    for (const vt::scene::KindDescriptor &d : vt::scene::KindRegistry::Descriptors())
        if (d.category == category)
            kinds << d;
    // The sort is stable, so kinds with the same boxPlace keep the order in which the registry
    // lists them.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const auto &a, const auto &b) { return a.boxPlace < b.boxPlace; });
    QStringList out;
    for (const vt::scene::KindDescriptor &d : kinds)
        out << d.typeName;
    return out;
}

} // namespace

QStringList ComponentControlTypes()
{
    return boxTypes(vt::scene::KindCategory::Control);
}

QStringList ComponentDataSourceTypes()
{
    return boxTypes(vt::scene::KindCategory::DataSource);
}

TComponentList::TComponentList(const char *box, QWidget *parent) : QListWidget(parent), m_box(QString::fromLatin1(box))
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// The item shows the translated title but keeps the untranslated type name as its data. Dragging
// and adding must use that data, because the shown text changes with the language.
void TComponentList::AddYObjectToBox(const QString &aTitle)
{
    auto *item = new QListWidgetItem(Lang(aTitle), this);
    item->setData(Qt::UserRole, aTitle);
    item->setIcon(KindIcon(aTitle));
}

QStringList TComponentList::mimeTypes() const
{
    return {QString::fromLatin1(ComponentMimeType)};
}

QMimeData *TComponentList::mimeData(const QList<QListWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    // The drag takes ownership of this object, as Qt expects of mimeData. Only the first item is
    // sent, which is enough because the list allows a single selection; an item "Clock" in the box
    // "ds" becomes "ds:Clock".
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(ComponentMimeType),
                  (m_box + QLatin1Char(':') + items.first()->data(Qt::UserRole).toString()).toUtf8());
    return data;
}

void InitComponentBox(TComponentList *controls, TComponentList *sources)
{
    // Both lists are emptied first, so filling them again does not double the items.
    controls->clear();
    sources->clear();
    for (const QString &t : ComponentControlTypes())
        controls->AddYObjectToBox(t);
    for (const QString &t : ComponentDataSourceTypes())
        sources->AddYObjectToBox(t);
}

bool ReadComponentMime(const QMimeData *data, QString *box, QString *type)
{
    if (!data || !data->hasFormat(QString::fromLatin1(ComponentMimeType)))
        return false;
    const QString text = QString::fromUtf8(data->data(QString::fromLatin1(ComponentMimeType)));
    const int colon = text.indexOf(QLatin1Char(':'));
    // There must be text on both sides of the colon: ":Clock" and "ds:" are both refused.
    if (colon <= 0 || colon == text.size() - 1)
        return false;
    *box = text.left(colon);
    *type = text.mid(colon + 1);
    // Both outputs are already set when an unknown box makes this false, so a caller may use them
    // only after a true result.
    return *box == QLatin1String(ComponentControlBox) || *box == QLatin1String(ComponentDataSourceBox);
}

namespace {

QString lowerFirst(const QString &s)
{
    return s.isEmpty() ? s : s.left(1).toLower() + s.mid(1);
}

} // namespace

// Builds the entry in a fixed order: the name, the member that repeats the name if the kind has
// one, the kind's starting members, then the position. An unregistered class gets just the name
// and the position.
std::unique_ptr<JsonNode> NewObjectEntry(const QString &aClassName, const QString &aName, int x, int y)
{
    RegisterThemeClasses();
    auto e = std::make_unique<JsonNode>(JsonNode::Kind::Object, lowerFirst(aClassName));
    e->addString(QStringLiteral("name"), aName);
    if (const vt::scene::KindDescriptor *d = vt::scene::KindRegistry::Find(aClassName)) {
        if (!d->nameMember.isEmpty())
            e->addString(d->nameMember, aName);
        for (const auto &[member, value] : d->newMembers) {
            // The type held in the variant decides the JSON type, so a height of 22 is written as
            // a number and not as the text "22". Types other than bool, int and double end up as
            // strings.
            if (value.typeId() == QMetaType::Bool)
                e->addBool(member, value.toBool());
            else if (value.typeId() == QMetaType::Int)
                e->addInt(member, value.toInt());
            else if (value.typeId() == QMetaType::Double)
                e->addFloat(member, value.toDouble());
            else
                e->addString(member, value.toString());
        }
    }
    e->addInt(QStringLiteral("left"), x);
    e->addInt(QStringLiteral("top"), y);
    return e;
}

std::unique_ptr<JsonNode> NewDataSourceEntry(const QString &aClassName, const QString &aName)
{
    auto e = std::make_unique<JsonNode>(JsonNode::Kind::Object, lowerFirst(aClassName));
    e->addString(QStringLiteral("name"), aName);
    return e;
}

namespace {

// The entry as the loader reads it from a list: its kind also as "type", so
// that the entry it remembers keeps its kind when saved into a list.
std::unique_ptr<JsonNode> listEntry(std::unique_ptr<JsonNode> entry, const QString &aClassName)
{
    // Index 0 puts "type" ahead of the members already there. The entry takes over the new node,
    // and the text is set through the pointer that insert returns.
    entry->insert(0, std::make_unique<JsonNode>(JsonNode::Kind::String, QStringLiteral("type")))
        ->setString(vt::scene::KindRegistry::WriterName(aClassName));
    return entry;
}

} // namespace

TDesignTreeItem *AddYObjByName(TFrmQuillmark &form, const QString &aClassName, QObject *aParent, int x, int y)
{
    auto *parent = qobject_cast<vt::ui::Control *>(aParent);
    TThemeLoader *loader = form.ThemeLoader();
    // These tests come before any name or entry is made, so a refused call leaves the tree and the
    // theme as they were. A parent that is null or not a Control is refused too.
    if (!parent || !loader || !vt::scene::KindRegistry::IsRegistered(aClassName))
        return nullptr;
    const QString name = GetUnqNameByTree(form.tvObj(), aClassName, 1);
    // The array owns the entry, and both are destroyed when this function returns, so the entry
    // pointer must not be kept beyond it.
    JsonNode list(JsonNode::Kind::Array);
    JsonNode *entry = list.append(listEntry(NewObjectEntry(aClassName, name, x, y), aClassName));
    vt::ui::Control *made = loader->LoadYObjectEntry(entry, parent, false);
    return made ? form.nodeOf(made) : nullptr;
}

TDesignTreeItem *AddNewObj(TFrmQuillmark &form, const QString &aClassName, int x, int y)
{
    TDesignTreeItem *selected = form.currentNode();
    if (aClassName.isEmpty() || !selected)
        return nullptr;
    // For a selected object the new one becomes its sibling, under the same parent control. If
    // that object is gone, or no page exists, the parent stays null and AddYObjByName refuses it.
    QObject *parent = nullptr;
    if (selected->kind == QLatin1String(KindObject)) {
        if (auto *c = qobject_cast<vt::ui::Control *>(selected->object.data()))
            parent = c->parentControl();
    } else if (selected->kind == QLatin1String(KindPage)) {
        parent = selected->object;
    } else if (TDesignTreeItem *first = form.FirstPageNode()) {
        parent = first->object;
    }
    TDesignTreeItem *node = AddYObjByName(form, aClassName, parent, x, y);
    if (node)
        form.tvObj()->setCurrentItem(node);
    return node;
}

TDesignTreeItem *AddNewDS(TFrmQuillmark &form, const QString &aClassName)
{
    TThemeLoader *loader = form.ThemeLoader();
    if (!loader || aClassName.isEmpty() || !vt::scene::KindRegistry::IsRegistered(aClassName))
        return nullptr;
    // A data source needs no parent, so unlike AddNewObj the selection in the tree plays no part
    // here.
    const QString name = GetUnqNameByTree(form.tvObj(), aClassName, 1);
    JsonNode list(JsonNode::Kind::Array);
    JsonNode *entry = list.append(listEntry(NewDataSourceEntry(aClassName, name), aClassName));
    TvtDataSource *made = loader->LoadDataSourceEntry(entry);
    // The node is only looked up, not created, so loading must already have put it into the tree.
    TDesignTreeItem *node = made ? form.nodeOf(made) : nullptr;
    if (node)
        form.tvObj()->setCurrentItem(node);
    return node;
}

} // namespace designer
