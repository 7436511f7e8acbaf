/*
 * Builds the entries of the pickers' lists: an item shows the text given, while its data roles
 * carry the key and, for a command, the object behind it. Giving the list to the item's
 * constructor appends the item and makes the list its owner.
 */
#include "designer/pickers/PickerItems.h"

#include "foundation/Paths.h"

#include "themes/ProgramConfig.h"

#include <QFileInfo>
#include <QIcon>
#include <QListWidget>

namespace designer::actions {

QListWidgetItem *AddTriggerItem(QListWidget *list, const QString &text, const QString &tagText)
{
    auto *item = new QListWidgetItem(text, list);
    item->setData(TagTextRole, tagText);
    return item;
}

QListWidgetItem *AddCmdItem(QListWidget *list, const QString &text, const QString &tagText, QObject *object)
{
    auto *item = new QListWidgetItem(text, list);
    item->setData(TagTextRole, tagText);
    item->setData(TagObjectRole, QVariant::fromValue(object));
    // The key as the theme spells it ("changeVisible", "Flip3D") finds the
    // file whatever its letter case.
    const QString own = ResolvePathCase(DesignerImagesPath() + QStringLiteral("CMD/") + tagText + QStringLiteral(".png"));
    const QString fallback = DesignerImagesPath() + QStringLiteral("default30.png");
    if (QFileInfo(own).isFile())
        item->setIcon(QIcon(own));
    else if (QFileInfo(fallback).isFile())
        item->setIcon(QIcon(fallback));
    return item;
}

// A null item, as from a list with no current row, gives an empty text.
QString TagText(const QListWidgetItem *item)
{
    return item ? item->data(TagTextRole).toString() : QString();
}

} // namespace designer::actions
