// The items both pickers show: a trigger (an event of an object) and a
// command (of a target), each with its key as the tag text.
#pragma once

#include <QString>

class QListWidget;
class QListWidgetItem;
class QObject;

namespace designer::actions {

inline constexpr int TagTextRole = 0x0101; // Qt::UserRole + 1
inline constexpr int TagObjectRole = 0x0102;

QListWidgetItem *AddTriggerItem(QListWidget *list, const QString &text, const QString &tagText);
// With the command's picture (DesignerImagesPath "CMD/<key>.png", else
// "default30.png") when there is one.
QListWidgetItem *AddCmdItem(QListWidget *list, const QString &text, const QString &tagText, QObject *object);
QString TagText(const QListWidgetItem *item);

} // namespace designer::actions
