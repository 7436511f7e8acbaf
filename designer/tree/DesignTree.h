// The nodes of the designer's theme tree: each carries its kind (the tag
// text "theme", "layout", "page", "yobj", "datasources", "ds", "settings",
// "settingPage"), the object it stands for (held weakly, so a freed object is
// never reached through its node) and the index of its glyph.
#pragma once

#include "themes/DesignerHooks.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QIcon>
#include <QTreeWidgetItem>

class QListWidget;
class QMenu;
class QMimeData;

namespace designer {

inline constexpr char KindTheme[] = "theme";
inline constexpr char KindLayout[] = "layout";
inline constexpr char KindPage[] = "page";
inline constexpr char KindObject[] = "yobj";
inline constexpr char KindDataSources[] = "datasources";
inline constexpr char KindDataSource[] = "ds";
inline constexpr char KindSettings[] = "settings";
inline constexpr char KindSettingPage[] = "settingPage";

class TDesignTree;

class TDesignTreeItem : public QTreeWidgetItem, public IThemeDesignerNode
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 1;
    TDesignTreeItem() : QTreeWidgetItem(ItemType) {}
    ~TDesignTreeItem() override;
    TDesignTreeItem(const TDesignTreeItem &) = delete;
    TDesignTreeItem &operator=(const TDesignTreeItem &) = delete;

    QString kind;            // the tag text
    QPointer<QObject> object; // the tag object (set it through setObject)
    int imageIndex = -1;
    int tag = 0;              // the numeric tag (7002 for pages)
    QString styleLookup;      // "tvobjRootItem", "tvObjItemStyle1"

    // Another tag object; the tree finds the node from it at once.
    void setObject(QObject *o);

private:
    friend class TDesignTree;
    friend TDesignTreeItem *AddTreeItem(QTreeWidget *, QTreeWidgetItem *, const QString &, const QString &,
                                        QObject *, const QString &, int, int);
    QPointer<TDesignTree> m_index; // the tree that finds the node by its object
    const QObject *m_indexedKey = nullptr;
};

// The node as a designer node, or null.
TDesignTreeItem *asDesignItem(QTreeWidgetItem *item);

// A new node: under parent when given (at index, -1 appends), else a top
// node of the tree. Every node shows a check box, checked; the node of an
// object or data source shows its kind's picture.
TDesignTreeItem *AddTreeItem(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text,
                             const QString &kind, QObject *object, const QString &style, int imageIndex,
                             int index = -1);

// The picture of the kind of that type name (its descriptor's file in the
// designer's images folder); a null icon for no kind or no file.
QIcon KindIcon(const QString &typeName);

// aName when no node of the tree carries that text (without case), else
// aName followed by the first number from aStart on that none carries.
QString GetUnqNameByTree(QTreeWidget *tree, const QString &aName, int aStart = 1);

// The node whose object is obj, or null: at once in a designer tree, which
// keeps its nodes by object (the first node made for an object); depth
// first in any other tree.
TDesignTreeItem *FindNodeByObject(QTreeWidget *tree, const QObject *obj);

// Whether a node of the tree (an item of the list) shows exactly this
// text, without case.
bool TreeViewHasText(QTreeWidget *tree, const QString &text);
bool ListBoxHasText(QListWidget *list, const QString &text);
// The file in the current theme folder when the name is not blank and the
// file exists there; else the name as given.
QString ThemeFileFullPath(const QString &fileName);

// The items of the tree menu shown for a node kind, by object name:
// "miNewPage", "miNewSettingpage", "miDelete", "miDv2" (the separator before
// the z-order items), "miBringtofront", "miSenttoback", "miClone".
QStringList TreeMenuItems(const QString &kind);
// Whether a dragged node may be dropped on a target node: only an object's
// node, onto the node of a page or another object that is neither the
// dragged node nor below it.
bool CanDropTreeNode(const TDesignTreeItem *dragged, const TDesignTreeItem *target);
// The first n from 1 for which no page under the layout node is named
// "page<n>" (without case).
int FirstFreePageNumber(const QTreeWidgetItem *layoutNode);

class TFrmQuillmark;

// The commands of the tree and of the canvas's object menu; each acts on the
// selected node and does nothing for a node of another kind.
namespace tree {
// A new page after the last, named after the first free number; selected.
TDesignTreeItem *NewPage(TFrmQuillmark &form);
// A new setting page named after the first free "SettingPage" number.
TDesignTreeItem *NewSettingPage(TFrmQuillmark &form);
// Deletes the node and what it stands for; the only page is emptied
// instead. The row above is selected afterwards.
void Delete(TFrmQuillmark &form);
// A copy of the selected object 4 pixels right and down, its objects
// copied along under free names; the copy's node is selected.
TDesignTreeItem *Clone(TFrmQuillmark &form);
// The selected object or page to the front (first node) or back (last).
void BringToFront(TFrmQuillmark &form, bool front);
// Empties a page: its objects and their nodes go, and only they leave the
// loader's lists.
void ClearPage(TFrmQuillmark &form, TDesignTreeItem *pageNode);
// Moves an object into the target's control, keeping its place on the
// screen; its node becomes the target's first child (the front). False when
// the drop is not allowed.
bool Reparent(TFrmQuillmark &form, TDesignTreeItem *dragged, TDesignTreeItem *target);
} // namespace tree

// The drag data of a tree node: the node's address, checked against the
// tree before it is used.
inline constexpr char TreeNodeMimeType[] = "application/x-quillmark-tree-node";

// The theme tree: the tree menu at the pointer, drags of object nodes to
// another parent.
class TDesignTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TDesignTree(TFrmQuillmark *form, QWidget *parent = nullptr);
    ~TDesignTree() override;
    QMenu *pmTv() const { return m_pmTv; }
    // Shows the menu's items for the selected node's kind; false when the
    // kind has none.
    bool pmTvPopup();
    // The node a drag carries, when it is a node of this tree.
    TDesignTreeItem *draggedNode(const QMimeData *data) const;
    void RefreshLang();
    // The node of an object, found at once (null for none).
    TDesignTreeItem *nodeOfObject(const QObject *obj) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool acceptDrag(QDropEvent *event) const;
    friend class TDesignTreeItem;
    friend TDesignTreeItem *AddTreeItem(QTreeWidget *, QTreeWidgetItem *, const QString &, const QString &,
                                        QObject *, const QString &, int, int);
    void indexNode(TDesignTreeItem *node);
    void unindexNode(TDesignTreeItem *node);

    QHash<const QObject *, TDesignTreeItem *> m_byObject;
    TFrmQuillmark *m_form;
    QMenu *m_pmTv = nullptr;
    QPointer<QObject> m_pressedObject;
    QPoint m_pressPt;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace designer
