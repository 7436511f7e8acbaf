/*
 * Builds, recognises and searches the nodes of a tree widget. AddTreeItem creates nodes of one
 * item type, and asDesignItem checks that type before it casts, which lets FindNodeByObject pass
 * over foreign items. Both searches walk the whole tree through an iterator and stop at the first
 * match.
 */
#include "designer/DesignTree.h"

#include "foundation/ValueText.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace designer {

TDesignTreeItem *asDesignItem(QTreeWidgetItem *item)
{
    return item && item->type() == TDesignTreeItem::ItemType ? static_cast<TDesignTreeItem *>(item) : nullptr;
}

TDesignTreeItem *AddTreeItem(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text, const QString &kind,
                             QObject *object, const QString &style, int imageIndex, int index)
{
    auto *item = new TDesignTreeItem;
    item->setText(0, text);
    item->kind = kind;
    item->object = object;
    item->styleLookup = style;
    item->imageIndex = imageIndex;
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    if (parent) {
        // An index equal to the child count still inserts, at the end; with 3 children, 3 is
        // accepted while -1 and 4 append.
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
    // With neither parent nor tree the item is attached to nothing, and the caller owns it.
    return item;
}

int GetTypeImageIndex(const QString &typeName)
{
    static const struct
    {
        const char *type;
        int index;
    } table[] = {
        {"image", 5},        {"animateimage", 62}, {"gif", 73},          {"text", 6},
        {"layer", 7},        {"layer3d", 44},      {"swimlayer", 68},    {"spectrum", 74},
        {"datetimedata", 22}, {"weatherdata", 24}, {"sysinfodata", 72}, {"shortcutdata", 64},
        {"spectrumdata", 75},
    };
    const QString t = typeName.toLower();
    for (const auto &e : table)
        if (t == QLatin1String(e.type))
            return e.index;
    return 0;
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

QString GetUnqNameByTree(QTreeWidget *tree, const QString &aName, int aStart)
{
    // However many are taken: counting goes on until a free one.
    for (qint64 n = aStart;; ++n) {
        const QString candidate = aName + QString::number(n);
        if (!tree || !treeHasText(tree, candidate))
            return candidate;
    }
}

TDesignTreeItem *FindNodeByObject(QTreeWidget *tree, const QObject *obj)
{
    // A null obj must stop here: nodes without an object, or whose object was freed, hold null and
    // would match it.
    if (!tree || !obj)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (TDesignTreeItem *d = asDesignItem(*it))
            if (d->object == obj)
                return d;
    return nullptr;
}

} // namespace designer
