#pragma once
// What a screen reader cannot name in a window: every push button, check
// box, radio button, combo box, edit, spin box, slider and list item that is
// shown and has no accessible name, found by walking the window's
// accessibility tree (the same tree the accessibility bus serves).
#include <QAccessible>
#include <QAccessibleInterface>
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace vt_test {

inline bool isNamedControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ListItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// One line per unnamed control: its role, the object names from the window
// down to it, and its class.
inline QStringList UnnamedControls(QWidget *window)
{
    QStringList found;
    const auto describe = [](QAccessibleInterface *node) {
        QStringList path;
        for (QObject *o = node->object(); o; o = o->parent())
            path.prepend(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                    : o->objectName());
        const char *role = QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role());
        return QStringLiteral("%1 %2").arg(QString::fromLatin1(role ? role : "?"), path.join(QLatin1Char('/')));
    };
    const std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *node, int depth) {
        if (!node || !node->isValid() || depth > 60)
            return;
        const QAccessible::State state = node->state();
        if (state.invisible)
            return;
        if (isNamedControlRole(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            found << describe(node);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(window), 0);
    return found;
}

} // namespace vt_test
