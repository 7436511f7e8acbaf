/*
 * Keeps the designer's tree of nodes in step with the theme objects they show, and carries out the
 * commands that create, copy, reorder, move and delete both. A node made for a TDesignTree
 * registers its object in that tree's hash, so the node of an object is found without a walk;
 * other tree widgets are searched item by item. Mouse presses and the context menu lead to the
 * commands in the namespace tree, which change the objects through the form's loader, pager and
 * document and then adjust the nodes. A deleting command reads what it needs from a node before
 * freeing it, and drops outside references to an object before the object itself goes.
 */
#include "designer/tree/DesignTree.h"

#include "designer/DesignDocument.h"

#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "scene/KindRegistry.h"
#include "themes/ProgramConfig.h"

#include <QFileInfo>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace designer {

// The item type is checked before the static_cast, so a null item or a plain QTreeWidgetItem gives
// null instead of a wrongly typed pointer.
TDesignTreeItem *asDesignItem(QTreeWidgetItem *item)
{
    return item && item->type() == TDesignTreeItem::ItemType ? static_cast<TDesignTreeItem *>(item) : nullptr;
}

// An item without an index, as in a plain QTreeWidget, has nothing to take back. Otherwise the
// index must outlive the item.
TDesignTreeItem::~TDesignTreeItem()
{
    if (m_index)
        m_index->unindexNode(this);
}

// The old entry goes before the pointer changes and the new one is made after, so the index does
// not keep this node under its former object.
void TDesignTreeItem::setObject(QObject *o)
{
    if (m_index)
        m_index->unindexNode(this);
    object = o;
    if (m_index)
        m_index->indexNode(this);
}

// The tree may be null when a parent is given: the index is then found through the parent, and
// with a parent the node goes under it whatever the tree is. An index outside 0 to the count
// appends; among three children, 3 inserts at the end, and -1 or 4 append.
TDesignTreeItem *AddTreeItem(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text, const QString &kind,
                             QObject *object, const QString &style, int imageIndex, int index)
{
    auto *item = new TDesignTreeItem;
    item->setText(0, text);
    item->kind = kind;
    item->object = object;
    // The node is indexed before it enters the tree, so a lookup by object already finds it while
    // the tree reports the insertion.
    if (auto *indexed = qobject_cast<TDesignTree *>(tree ? tree : parent ? parent->treeWidget() : nullptr)) {
        item->m_index = indexed;
        indexed->indexNode(item);
    }
    item->styleLookup = style;
    item->imageIndex = imageIndex;
    if (const QString type = vt::scene::KindRegistry::TypeNameOf(object); !type.isEmpty())
        item->setIcon(0, KindIcon(type));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    if (parent) {
        if (index < 0 || index > parent->childCount())
            parent->addChild(item);
        else
            parent->insertChild(index, item);
    } else if (tree) {
        if (index < 0 || index > tree->topLevelItemCount())
            tree->addTopLevelItem(item);
        else
            tree->insertTopLevelItem(index, item);
    }
    return item;
}

// An unknown kind, or one without a picture, gives a null icon.
QIcon KindIcon(const QString &typeName)
{
    const vt::scene::KindDescriptor *d = vt::scene::KindRegistry::Find(typeName);
    if (!d || d->icon.isEmpty())
        return {};
    // One picture per file, however many nodes show it.
    static QHash<QString, QIcon> icons;
    // The key is the path before its case is resolved, so the disk is asked once per picture. A
    // missing file is remembered too, as a null icon.
    const QString key = DesignerImagesPath() + d->icon;
    auto it = icons.find(key);
    if (it == icons.end()) {
        const QString file = ResolvePathCase(key);
        it = icons.insert(key, QFileInfo(file).isFile() ? QIcon(file) : QIcon());
    }
    return *it;
}

namespace {

bool treeHasText(QTreeWidget *tree, const QString &text)
{
    const QString wanted = AsciiLower(text);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (AsciiLower((*it)->text(0)) == wanted)
            return true;
    return false;
}

} // namespace

// Returns aName with the first number from aStart on that no node text uses, compared through
// AsciiLower. With "Text1" and "Text3" in the tree, "Text" from 1 gives "Text2". Without a tree,
// aStart itself is used.
QString GetUnqNameByTree(QTreeWidget *tree, const QString &aName, int aStart)
{
    // The names are read once: a theme of thousands of "TextN" would
    // otherwise be walked whole for every number tried.
    QSet<QString> taken;
    if (tree) {
        // Texts that do not begin with the prefix cannot equal a candidate, so they are left out
        // of the set.
        const QString prefix = AsciiLower(aName);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QString text = AsciiLower((*it)->text(0));
            if (text.startsWith(prefix))
                taken.insert(std::move(text));
        }
    }
    // However many are taken: counting goes on until a free one.
    for (qint64 n = aStart;; ++n) {
        const QString candidate = aName + QString::number(n);
        if (!taken.contains(AsciiLower(candidate)))
            return candidate;
    }
}

// Gives null for a null tree, a null object or an object without a node.
TDesignTreeItem *FindNodeByObject(QTreeWidget *tree, const QObject *obj)
{
    if (!tree || !obj)
        return nullptr;
    // For a TDesignTree the index has the last word: when it knows no node, the tree is not walked
    // as well.
    if (auto *indexed = qobject_cast<TDesignTree *>(tree))
        return indexed->nodeOfObject(obj);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (TDesignTreeItem *d = asDesignItem(*it))
            if (d->object == obj)
                return d;
    return nullptr;
}

} // namespace designer

// ---- helpers of the tree, the menus and the theme folder ----------------------

#include "designer/FrmQuillmark.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/Selection.h"
#include "datasources/DataSource.h"
#include "foundation/Lang.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtViewPager.h"
#include "scene/kinds/WallpaperAttr.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeLoader.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace designer {

bool TreeViewHasText(QTreeWidget *tree, const QString &text)
{
    return tree && treeHasText(tree, text);
}

bool ListBoxHasText(QListWidget *list, const QString &text)
{
    if (!list)
        return false;
    const QString wanted = AsciiLower(text);
    for (int i = 0; i < list->count(); ++i)
        if (AsciiLower(list->item(i)->text()) == wanted)
            return true;
    return false;
}

// Completes a name to its path in the current theme's folder if a file is there. Otherwise the
// name comes back unchanged, as does a blank one, so a result is not proof that the file exists.
QString ThemeFileFullPath(const QString &fileName)
{
    if (fileName.trimmed().isEmpty())
        return fileName;
    const QString full = CurThemePath() + fileName;
    return QFileInfo(full).isFile() ? full : fileName;
}

// The strings are the object names given to the actions in the TDesignTree constructor, and
// pmTvPopup matches them exactly; a name changed in one place must change in the other. An empty
// list means the node has no menu.
QStringList TreeMenuItems(const QString &kind)
{
    if (kind == QLatin1String(KindTheme) || kind == QLatin1String(KindLayout))
        return {QStringLiteral("miNewPage")};
    if (kind == QLatin1String(KindPage))
        return {QStringLiteral("miNewPage"), QStringLiteral("miDelete"), QStringLiteral("miDv2"),
                QStringLiteral("miBringtofront"), QStringLiteral("miSenttoback")};
    if (kind == QLatin1String(KindObject))
        return {QStringLiteral("miNewPage"),     QStringLiteral("miDelete"),     QStringLiteral("miDv2"),
                QStringLiteral("miBringtofront"), QStringLiteral("miSenttoback"), QStringLiteral("miClone")};
    // A data source is deleted from here; copies of data sources are not
    // made, so the menu does not offer one.
    if (kind == QLatin1String(KindDataSource))
        return {QStringLiteral("miDelete")};
    if (kind == QLatin1String(KindSettings))
        return {QStringLiteral("miNewSettingpage")};
    if (kind.compare(QLatin1String(KindSettingPage), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("miNewSettingpage"), QStringLiteral("miDelete")};
    return {};
}

// Tells whether an object node may become a child of the target. Null nodes are refused, so
// callers can pass the results of their lookups straight in. The node's present parent is a valid
// target; Reparent then brings the object to the front there.
bool CanDropTreeNode(const TDesignTreeItem *dragged, const TDesignTreeItem *target)
{
    if (!dragged || !target || dragged == target)
        return false;
    if (dragged->kind != QLatin1String(KindObject) || !qobject_cast<vt::ui::Control *>(dragged->object.data()))
        return false;
    if (target->kind == QLatin1String(KindTheme) || target->kind == QLatin1String(KindLayout))
        return false;
    if (!qobject_cast<vt::ui::Control *>(target->object.data()))
        return false;
    // A target below the dragged node is refused, because the move would make the object its own
    // ancestor. A panel, for example, cannot go into a button it holds.
    for (const QTreeWidgetItem *p = target->parent(); p; p = p->parent())
        if (p == dragged)
            return false;
    return true;
}

// Looks at the objects' names, not at the node texts, which NewPage translates. With "page1" and
// "page3" present the result is 2; with no layout node it is 1.
int FirstFreePageNumber(const QTreeWidgetItem *layoutNode)
{
    for (int n = 1;; ++n) {
        const QString wanted = QStringLiteral("page") + QString::number(n);
        bool taken = false;
        for (int i = 0; layoutNode && i < layoutNode->childCount() && !taken; ++i) {
            const auto *d = static_cast<const TDesignTreeItem *>(layoutNode->child(i));
            if (d->type() == TDesignTreeItem::ItemType && d->object)
                taken = AsciiLower(d->object->objectName()) == wanted;
        }
        if (!taken)
            return n;
    }
}

// ---- the commands ------------------------------------------------------------

namespace tree {

namespace {

TDesignTreeItem *selected(TFrmQuillmark &form)
{
    return form.currentNode();
}

// A node leaves the tree whole before it is freed, so that nothing the
// tree tells meanwhile meets a half-freed node.
void freeNode(QTreeWidgetItem *node)
{
    if (QTreeWidgetItem *parent = node->parent())
        parent->removeChild(node);
    else if (QTreeWidget *tv = node->treeWidget())
        tv->takeTopLevelItem(tv->indexOfTopLevelItem(node));
    // The item's destructor deletes its child items too, and each design item among them leaves
    // the index in its own destructor.
    delete node;
}

// Every theme object from the control down leaves the loader's lists.
void unlinkTree(TThemeLoader *loader, vt::ui::Control *c)
{
    if (!c)
        return;
    // Children are unlinked before their parent, so one call on the top control covers the whole
    // branch.
    for (vt::ui::Control *child : c->controls())
        unlinkTree(loader, child);
    if (loader && vt::scene::IsYObject(c))
        loader->UnlinkObject(c);
}

// Whether the frame's object lies in (or is) the control.
bool holdsSelection(TFrmQuillmark &form, vt::ui::Control *c)
{
    // Climbs from the selected object through its parents, so selecting a deeply nested child
    // counts as well. With nothing selected the answer is false.
    vt::ui::Control *o = form.NowYControl();
    for (vt::ui::Control *p = o; p; p = p->parentControl())
        if (p == c)
            return true;
    return false;
}

// Removes a control together with its node. The selection and the loader's lists are dealt with
// while the control still exists and still has its parents.
void DoDelObj(TFrmQuillmark &form, TDesignTreeItem *node)
{
    // The object is read first, since the node is gone after freeNode.
    auto *c = qobject_cast<vt::ui::Control *>(node->object.data());
    freeNode(node);
    if (!c)
        return;
    if (holdsSelection(form, c))
        form.document()->Clear();
    TThemeLoader *loader = form.ThemeLoader();
    unlinkTree(loader, c);
    if (auto *page = qobject_cast<vt::scene::TvtPage *>(c)) {
        if (vt::scene::TvtViewPager *vp = loader ? loader->pager() : nullptr) {
            // The pager takes over the removal of a page, so the function returns before its own
            // delete.
            vp->DelPage(int(vp->Pages().indexOf(page)));
            return;
        }
    }
    c->setParentControl(nullptr);
    delete c;
}

// The strip item and the loader's entry are both found by the pointer, so they go before the
// source is deleted. It is switched off ahead of everything else.
void DoDelDS(TFrmQuillmark &form, TDesignTreeItem *node, TvtDataSource *ds)
{
    ds->SetEnabled(false);
    freeNode(node);
    form.RemoveStripItem(ds);
    if (TThemeLoader *loader = form.ThemeLoader())
        loader->UnlinkObject(ds);
    delete ds;
}

void DoDelSettingPage(TDesignTreeItem *node, TSettingPage *page)
{
    freeNode(node);
    auto &list = SettingPageList();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == page) {
            // The list owns its pages, so erasing the entry destroys the page. The iterator is
            // invalid after that, hence the immediate return.
            list.erase(it);
            return;
        }
}

} // namespace

// Returns the new page's node, made current, or null when there is no pager or no layout node to
// hold it.
TDesignTreeItem *NewPage(TFrmQuillmark &form)
{
    TThemeLoader *loader = form.ThemeLoader();
    vt::scene::TvtViewPager *vp = loader ? loader->pager() : nullptr;
    TDesignTreeItem *layout = form.WindowNode();
    if (!vp || !layout)
        return nullptr;
    // The number is taken before the new page has a node, so the page does not count itself.
    const int n = FirstFreePageNumber(layout);
    vt::scene::TvtPage *page = vp->AddPage(-1);
    LoadWallpaperAttr(page, nullptr);
    vp->AdjustSize();
    // The object name stays untranslated because FirstFreePageNumber looks for exactly "page" and
    // a number. Only the node's text goes through Lang.
    page->setName(QStringLiteral("page") + QString::number(n));
    TDesignTreeItem *node = AddTreeItem(form.tvObj(), layout, Lang(QStringLiteral("page")) + QString::number(n),
                                        QString::fromLatin1(KindPage), page, QStringLiteral("tvobjRootItem"), 30);
    node->tag = 7002;
    node->setExpanded(true);
    form.tvObj()->setCurrentItem(node);
    return node;
}

// The new page belongs to SettingPageList; the node merely points to it. Returns null when the
// tree has no settings node.
TDesignTreeItem *NewSettingPage(TFrmQuillmark &form)
{
    TDesignTreeItem *settings = form.settingsNode();
    if (!settings)
        return nullptr;
    auto page = std::make_unique<TSettingPage>(nullptr);
    // The caption is unique among the texts of the whole tree, not just among the setting pages.
    // The first one is "SettingPage1".
    page->Caption = GetUnqNameByTree(form.tvObj(), QStringLiteral("SettingPage"), 1);
    // The plain pointer is kept because the unique_ptr is empty once it has been moved into the
    // list.
    TSettingPage *p = page.get();
    SettingPageList().push_back(std::move(page));
    TDesignTreeItem *node = AddTreeItem(form.tvObj(), settings, p->Caption, QString::fromLatin1(KindSettingPage), p,
                                        QStringLiteral("tvobjRootItem"), 66);
    node->setExpanded(true);
    form.tvObj()->setCurrentItem(node);
    return node;
}

// Empties a page but keeps the page and its node. Delete uses it for the last page, which must
// stay. The document's selection is dropped first if it is the page or something in it.
void ClearPage(TFrmQuillmark &form, TDesignTreeItem *pageNode)
{
    auto *page = pageNode ? qobject_cast<vt::scene::TvtPage *>(pageNode->object.data()) : nullptr;
    if (!page)
        return;
    if (holdsSelection(form, page))
        form.document()->Clear();
    TThemeLoader *loader = form.ThemeLoader();
    for (vt::ui::Control *child : page->controls()) {
        unlinkTree(loader, child);
        child->setParentControl(nullptr);
        delete child;
    }
    // The objects are already deleted here. The nodes can still leave the index because it goes by
    // the key stored in each node, not by the object.
    qDeleteAll(pageNode->takeChildren());
}

// Deletes the current node with its object, then makes a neighbour current. The theme and layout
// nodes are not deleted; for them only the current node moves.
void Delete(TFrmQuillmark &form)
{
    QTreeWidget *tv = form.tvObj();
    TDesignTreeItem *node = selected(form);
    if (!node)
        return;
    // The successor is chosen while the node is still in place. The item above is outside the
    // node's own branch, so it survives the deletion; a node with nothing above it falls back to
    // the first top-level item.
    QTreeWidgetItem *next = tv->itemAbove(node);
    if (!next)
        next = tv->topLevelItem(0);
    if (!node->object)
        return;
    if (node->kind == QLatin1String(KindTheme) || node->kind == QLatin1String(KindLayout)) {
        tv->setCurrentItem(next);
        return;
    }
    // The panel lets go of what is about to go.
    form.InitProp(nullptr);
    if (node->kind == QLatin1String(KindPage)) {
        vt::scene::TvtViewPager *vp = form.ThemeLoader() ? form.ThemeLoader()->pager() : nullptr;
        if (!vp || vp->PageCount() == 0)
            return;
        // The pager keeps at least one page: the last one is only emptied, its node stays, and the
        // property panel, released above, shows it again.
        if (vp->PageCount() == 1) {
            ClearPage(form, node);
            form.InitProp(node->object);
            return;
        }
        DoDelObj(form, node);
    } else if (node->kind == QLatin1String(KindObject)) {
        form.document()->Clear();
        DoDelObj(form, node);
    } else if (node->kind == QLatin1String(KindDataSource)) {
        if (auto *ds = qobject_cast<TvtDataSource *>(node->object.data()))
            DoDelDS(form, node, ds);
    } else if (node->kind.compare(QLatin1String(KindSettingPage), Qt::CaseInsensitive) == 0) {
        if (auto *page = qobject_cast<TSettingPage *>(node->object.data()))
            DoDelSettingPage(node, page);
    } else {
        return;
    }
    tv->setCurrentItem(next);
}

// Copies an object by saving it to JSON and loading the entry back under the same parent. Returns
// the copy's node, or null when the current node is not a theme object or nothing was saved or
// loaded.
TDesignTreeItem *Clone(TFrmQuillmark &form)
{
    TDesignTreeItem *node = selected(form);
    TThemeLoader *loader = form.ThemeLoader();
    if (!node || !loader || node->kind != QLatin1String(KindObject))
        return nullptr;
    auto *c = qobject_cast<vt::ui::Control *>(node->object.data());
    if (!c || !vt::scene::IsYObject(c))
        return nullptr;
    JsonNode list(JsonNode::Kind::Array);
    loader->SaveYObject(c, &list);
    if (list.count() == 0)
        return nullptr;
    // The entry still belongs to the array, which must live until the loader has read it.
    JsonNode *entry = list.at(0);
    // An entry read as a named member carries its kind in its name only.
    if (!entry->find(QStringLiteral("type")))
        entry->insert(0, std::make_unique<JsonNode>(JsonNode::Kind::String, QStringLiteral("type")))
            ->setString(vt::scene::KindRegistry::WriterName(vt::scene::KindRegistry::TypeNameOf(c)));
    // The saved position is removed before the new one is added, so the entry holds each member
    // once. An object at 10, 20 gets a copy at 14, 24, which does not cover it exactly.
    for (const char *member : {"left", "top"})
        entry->remove(QString::fromLatin1(member));
    entry->addInt(QStringLiteral("left"), c->left() + 4);
    entry->addInt(QStringLiteral("top"), c->top() + 4);
    vt::ui::Control *copy = loader->LoadYObjectEntry(entry, c->parentControl(), true);
    // The node is looked up, not made here, so it must exist by the time the loader returns.
    TDesignTreeItem *copyNode = copy ? form.nodeOf(copy) : nullptr;
    if (copyNode)
        form.tvObj()->setCurrentItem(copyNode);
    return copyNode;
}

// Moves the object and its node together. Front means first among the sibling nodes: front puts
// the node at 0, back puts it last.
void BringToFront(TFrmQuillmark &form, bool front)
{
    TDesignTreeItem *node = selected(form);
    auto *c = node ? qobject_cast<vt::ui::Control *>(node->object.data()) : nullptr;
    if (!c)
        return;
    QTreeWidget *tv = form.tvObj();
    // Painting is off while the node is out of the tree; every way out from here has to turn it on
    // again.
    tv->setUpdatesEnabled(false);
    if (node->kind == QLatin1String(KindObject)) {
        if (front)
            c->bringToFront();
        else
            c->sendToBack();
    } else if (node->kind == QLatin1String(KindPage)) {
        vt::scene::TvtViewPager *vp = form.ThemeLoader() ? form.ThemeLoader()->pager() : nullptr;
        auto *page = qobject_cast<vt::scene::TvtPage *>(c);
        if (!vp || !page) {
            tv->setUpdatesEnabled(true);
            return;
        }
        // Pages are ordered by their index in the pager, with 0 as the front. Of three pages, the
        // back one gets index 2.
        vp->MovePage(int(vp->Pages().indexOf(page)), front ? 0 : vp->PageCount() - 1);
    } else {
        tv->setUpdatesEnabled(true);
        return;
    }
    // A node taken out of the tree loses its expanded state, so it is noted here and restored once
    // the node is back.
    const bool expanded = node->isExpanded();
    if (QTreeWidgetItem *parent = node->parent()) {
        parent->takeChild(parent->indexOfChild(node));
        // The count is read after the node was taken out. Of four children three remain, and
        // inserting at 3 makes the node the last.
        parent->insertChild(front ? 0 : parent->childCount(), node);
    } else {
        tv->takeTopLevelItem(tv->indexOfTopLevelItem(node));
        tv->insertTopLevelItem(front ? 0 : tv->topLevelItemCount(), node);
    }
    node->setExpanded(expanded);
    tv->setUpdatesEnabled(true);
    // Taking the node out may have made another one current, so it is made current again and the
    // form is told.
    tv->setCurrentItem(node);
    form.tvObjChange(node);
}

// Moves an object into another control without a visible jump. Returns false, with nothing
// changed, when CanDropTreeNode refuses the pair.
bool Reparent(TFrmQuillmark &form, TDesignTreeItem *dragged, TDesignTreeItem *target)
{
    if (!CanDropTreeNode(dragged, target))
        return false;
    auto *c = qobject_cast<vt::ui::Control *>(dragged->object.data());
    auto *host = qobject_cast<vt::ui::Control *>(target->object.data());
    // A 3D layer holds its objects on its content.
    if (auto *l3d = qobject_cast<vt::scene::TVtLayer3D *>(host); l3d && l3d->Content())
        host = l3d->Content();
    // Where the object is seen now, in the new parent's coordinates.
    const QPointF at = host->absoluteToLocal(c->localToAbsolute(QPointF(0, 0)));
    // The point had to be worked out before this line, while the object still sat in its old
    // parent. Seen at 120, 80 over an unscaled host whose origin is at 100, 50, it lands at 20,
    // 30.
    c->setParentControl(host);
    c->setPosition(at);
    c->bringToFront();
    form.document()->ObjectChanged(c);
    // The object is the front-most child: its node comes first. While it
    // is out of the tree the tree would make a neighbour current: the
    // current node stays what it was, and so does the current object.
    QTreeWidget *tv = form.tvObj();
    QTreeWidgetItem *current = tv->currentItem();
    const bool expanded = dragged->isExpanded();
    {
        // The blocker ends with this block, so the tree reports changes again before the form is
        // refreshed below.
        const QSignalBlocker quiet(tv);
        if (QTreeWidgetItem *parent = dragged->parent())
            parent->takeChild(parent->indexOfChild(dragged));
        target->insertChild(0, dragged);
        target->setExpanded(true);
        dragged->setExpanded(expanded);
        if (current)
            tv->setCurrentItem(current);
    }
    // The form heard nothing of the move while signals were blocked, so it is given its current
    // object once more.
    if (QObject *now = form.NowYObj())
        form.SetNowYObj(now);
    return true;
}

} // namespace tree

// ---- the tree widget ---------------------------------------------------------------

TDesignTree::~TDesignTree()
{
    // The nodes leave their index while it still exists.
    clear();
}

// Builds the popup menu once; pmTvPopup later only shows and hides its entries. Dropping is
// handled by the overridden events, and dragging starts in mouseMoveEvent.
TDesignTree::TDesignTree(TFrmQuillmark *form, QWidget *parent) : QTreeWidget(parent), m_form(form)
{
    // Drags start here (object nodes only), never from the view's own code.
    setDragEnabled(false);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(true);
    m_pmTv = new QMenu(this);
    m_pmTv->setObjectName(QStringLiteral("pmTv"));
    // Actions start without text and are known by their object name, which both RefreshLang and
    // pmTvPopup use to find them.
    const auto add = [this](const char *name, std::function<void()> run) {
        QAction *a = m_pmTv->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, std::move(run));
    };
    add("miNewPage", [this] { tree::NewPage(*m_form); });
    add("miNewSettingpage", [this] { tree::NewSettingPage(*m_form); });
    // The separators are named as well, because pmTvPopup decides on their visibility by name like
    // on that of the commands.
    m_pmTv->addSeparator()->setObjectName(QStringLiteral("miDv2"));
    add("miBringtofront", [this] { tree::BringToFront(*m_form, true); });
    add("miSenttoback", [this] { tree::BringToFront(*m_form, false); });
    m_pmTv->addSeparator()->setObjectName(QStringLiteral("miDv1"));
    add("miDelete", [this] { tree::Delete(*m_form); });
    add("miClone", [this] { tree::Clone(*m_form); });
    // Fills in the texts, so it has to come after the last action is added.
    RefreshLang();
}

// An object has one entry, and the first node made for it keeps it. A later node for the same
// object, or a node without one, stays unindexed with a null key.
void TDesignTree::indexNode(TDesignTreeItem *node)
{
    node->m_indexedKey = nullptr;
    if (!node->object || m_byObject.contains(node->object.data()))
        return;
    node->m_indexedKey = node->object.data();
    m_byObject.insert(node->m_indexedKey, node);
}

void TDesignTree::unindexNode(TDesignTreeItem *node)
{
    // By the key it was kept under: the object may have gone first.
    if (node->m_indexedKey) {
        const auto it = m_byObject.constFind(node->m_indexedKey);
        // The entry is removed only if it is this node's own, so another node registered under the
        // same address keeps its place.
        if (it != m_byObject.cend() && it.value() == node)
            m_byObject.erase(it);
    }
    node->m_indexedKey = nullptr;
}

TDesignTreeItem *TDesignTree::nodeOfObject(const QObject *obj) const
{
    TDesignTreeItem *node = obj ? m_byObject.value(obj) : nullptr;
    // An object freed and another made at its address is not the node's.
    return node && node->object.data() == obj ? node : nullptr;
}

// Translates from the English texts in the table, not from what the menu shows, so it can be run
// again after a change of language. The separators are not in the table and stay as they are.
void TDesignTree::RefreshLang()
{
    const struct
    {
        const char *name;
        const char *text;
    } texts[] = {{"miNewPage", "New Page"},           {"miNewSettingpage", "New setting page"},
                 {"miBringtofront", "Bring to front"}, {"miSenttoback", "Send to back"},
                 {"miDelete", "Delete"},               {"miClone", "Clone"}};
    for (QAction *a : m_pmTv->actions())
        for (const auto &t : texts)
            if (a->objectName() == QLatin1String(t.name))
                a->setText(Lang(QString::fromLatin1(t.text)));
}

// Fits the menu to the current node and tells whether a command is left to show. Separators do not
// count: a data source leaves "miDelete" and gives true, a node of a kind without commands gives
// false.
bool TDesignTree::pmTvPopup()
{
    TDesignTreeItem *node = asDesignItem(currentItem());
    const QStringList shown = node ? TreeMenuItems(node->kind) : QStringList();
    bool any = false;
    for (QAction *a : m_pmTv->actions()) {
        a->setVisible(a->objectName() == QLatin1String("miDv1") ? false : shown.contains(a->objectName()));
        any = any || (a->isVisible() && !a->isSeparator());
    }
    return any;
}

// Finds the node named by a drag's data, or null for foreign data. The address in the data is only
// compared with those of the tree's items, not followed, so a node deleted meanwhile is not
// touched.
TDesignTreeItem *TDesignTree::draggedNode(const QMimeData *data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(TreeNodeMimeType)))
        return nullptr;
    bool ok = false;
    const quintptr address = data->data(QString::fromLatin1(TreeNodeMimeType)).toULongLong(&ok);
    if (!ok)
        return nullptr;
    // Only a node still in this tree is taken.
    for (QTreeWidgetItemIterator it(const_cast<TDesignTree *>(this)); *it; ++it)
        if (quintptr(*it) == address)
            return asDesignItem(*it);
    return nullptr;
}

// Makes the pressed node current, opens the menu on a right click, and notes what a drag would
// need. A right press on an item ends here and does not reach the base class.
void TDesignTree::mousePressEvent(QMouseEvent *event)
{
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    if (item && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        // A press on the node already current makes its object current again
        // (a command of the action editor may be shown instead).
        if (currentItem() == item)
            m_form->tvObjChange(item);
        else
            setCurrentItem(item);
        if (event->button() == Qt::RightButton) {
            // A node without commands (a group node) has no menu: an empty
            // one would take the pointer and keep every later menu away.
            if (pmTvPopup())
                m_pmTv->popup(event->globalPosition().toPoint());
            return;
        }
    }
    TDesignTreeItem *node = asDesignItem(item);
    // Object and data source nodes can begin a drag. This tree itself accepts only objects, as
    // CanDropTreeNode checks the kind.
    m_pressed = event->button() == Qt::LeftButton && node
                && (node->kind == QLatin1String(KindObject) || node->kind == QLatin1String(KindDataSource));
    m_dragging = false;
    m_pressPt = event->position().toPoint();
    m_pressedObject = node ? node->object.data() : nullptr;
    QTreeWidget::mousePressEvent(event);
}

void TDesignTree::mouseMoveEvent(QMouseEvent *event)
{
    // The drag starts once the pointer is more than 6 pixels away, counted across plus down: 4 and
    // 2 is still a click, 4 and 3 is a drag.
    if (m_pressed && !m_dragging && (event->position().toPoint() - m_pressPt).manhattanLength() > 6) {
        TDesignTreeItem *node = asDesignItem(itemAt(m_pressPt));
        // The item is looked up again at the press point and must still show the object noted
        // there, as the tree may have changed since the press.
        if (node && node->object == m_pressedObject) {
            m_dragging = true;
            auto *drag = new QDrag(this);
            auto *data = new QMimeData;
            // The node travels as its address in decimal digits, which draggedNode reads back.
            data->setData(QString::fromLatin1(TreeNodeMimeType), QByteArray::number(quintptr(node)));
            drag->setMimeData(data);
            const QRect r = visualItemRect(node);
            drag->setPixmap(viewport()->grab(r));
            // exec returns only when the drag is over, so a drop on this tree is handled inside
            // this call. The flags are reset here because the drag may swallow the button's
            // release.
            drag->exec(Qt::MoveAction);
            m_pressed = m_dragging = false;
            return;
        }
    }
    // While a press may still become a drag, the base class does not see the moves and cannot
    // begin a selection of its own.
    if (!m_pressed)
        QTreeWidget::mouseMoveEvent(event);
}

void TDesignTree::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = m_dragging = false;
    QTreeWidget::mouseReleaseEvent(event);
}

bool TDesignTree::acceptDrag(QDropEvent *event) const
{
    return CanDropTreeNode(draggedNode(event->mimeData()), asDesignItem(itemAt(event->position().toPoint())));
}

// Takes any node of this tree, wherever the pointer enters. Without acceptance here Qt would send
// no move events, and those are what judge the target.
void TDesignTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (draggedNode(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Decided anew at each move, so the cursor shows a refusal over one node and a move over the next.
void TDesignTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptDrag(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

// Reparent moves both the object and the node, so the base class is not called; it would move
// items by itself. Missing nodes need no check here, since Reparent refuses them.
void TDesignTree::dropEvent(QDropEvent *event)
{
    TDesignTreeItem *dragged = draggedNode(event->mimeData());
    TDesignTreeItem *target = asDesignItem(itemAt(event->position().toPoint()));
    if (tree::Reparent(*m_form, dragged, target)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace designer
