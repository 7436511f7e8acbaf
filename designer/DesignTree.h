// The nodes of the designer's theme tree: each carries its kind (the tag
// text "theme", "layout", "page", "yobj", "datasources", "ds", "settings",
// "settingPage"), the object it stands for (held weakly, so a freed object is
// never reached through its node) and the index of its glyph.
#pragma once

#include <QPointer>
#include <QString>
#include <QTreeWidgetItem>

class QTreeWidget;

namespace designer {

inline constexpr char KindTheme[] = "theme";
inline constexpr char KindLayout[] = "layout";
inline constexpr char KindPage[] = "page";
inline constexpr char KindObject[] = "yobj";
inline constexpr char KindDataSources[] = "datasources";
inline constexpr char KindDataSource[] = "ds";
inline constexpr char KindSettings[] = "settings";
inline constexpr char KindSettingPage[] = "settingPage";

class TDesignTreeItem : public QTreeWidgetItem
{
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 1;
    TDesignTreeItem() : QTreeWidgetItem(ItemType) {}

    QString kind;            // the tag text
    QPointer<QObject> object; // the tag object
    int imageIndex = -1;
    int tag = 0;              // the numeric tag (7002 for pages)
    QString styleLookup;      // "tvobjRootItem", "tvObjItemStyle1"
};

// The node as a designer node, or null.
TDesignTreeItem *asDesignItem(QTreeWidgetItem *item);

// A new node: under parent when given (at index, -1 appends), else a top
// node of the tree. Every node shows a check box, checked.
TDesignTreeItem *AddTreeItem(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text,
                             const QString &kind, QObject *object, const QString &style, int imageIndex,
                             int index = -1);

// The glyph index of an object kind's type name (-1 for none).
int GetTypeImageIndex(const QString &typeName);

// aName when no node of the tree carries that text (without case), else
// aName followed by the first number from aStart on that none carries.
QString GetUnqNameByTree(QTreeWidget *tree, const QString &aName, int aStart = 1);

// The first node (depth first) whose object is obj, or null.
TDesignTreeItem *FindNodeByObject(QTreeWidget *tree, const QObject *obj);

} // namespace designer
