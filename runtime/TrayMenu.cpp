/*
 * Builds the tray icon and its menu from one table and turns clicks on them into signals. A row's
 * name becomes the action's object name, by which action() finds it again, and its English text is
 * the key that retranslate() looks up. The constructor must fill the menu before it calls action()
 * or retranslate(), since both work on the actions already there.
 */
#include "runtime/TrayMenu.h"

#include "foundation/Lang.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

struct Item
{
    const char *name;
    const char *english; // the caption's English wording, the language key
    bool dots;           // "..." after the translation
};

// Row order is menu order. A "-" row becomes a separator, and its null caption makes retranslate()
// pass over it.
const Item items[] = {
    {"test11", "test1", false},
    {"miChangeTheme", "Change Theme", true},
    {"miEditTheme", "Edit Theme", true},
    {"miDownloadTheme", "Download Theme", true},
    {"miCreateTheme", "Make Theme", false},
    {"-", nullptr, false},
    {"miSettings", "Settings", true},
    {"miAbout", "About", false},
    {"-", nullptr, false},
    {"miReload", "Reload", false},
    {"miExit", "Exit", false},
};

} // namespace

TrayMenu::TrayMenu(QObject *parent) : QObject(parent)
{
    // No parent widget exists to own the menu, so the destructor deletes it.
    m_menu = new QMenu();
    for (const Item &item : items) {
        if (qstrcmp(item.name, "-") == 0) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(QString::fromLatin1(item.english));
        action->setObjectName(QString::fromLatin1(item.name));
    }
    action(QStringLiteral("test11"))->setVisible(false);
    m_menu->setDefaultAction(action(QStringLiteral("miChangeTheme")));

    m_icon = new QSystemTrayIcon(this);
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a double or middle click, emit nothing.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
    });
    connect(m_menu, &QMenu::aboutToShow, this, &TrayMenu::aboutToPopup);
    retranslate();
}

TrayMenu::~TrayMenu()
{
    // The icon still points at the menu, so it goes first; left to QObject's child cleanup, it
    // would outlive the menu.
    delete m_icon;
    m_icon = nullptr;
    delete m_menu;
}

QStringList TrayMenu::itemNames()
{
    QStringList names;
    for (const Item &item : items)
        names << QString::fromLatin1(item.name);
    return names;
}

QAction *TrayMenu::action(const QString &name) const
{
    for (QAction *a : m_menu->actions())
        if (a->objectName() == name)
            return a;
    // Separators carry no object name, so looking up "-" also ends here.
    return nullptr;
}

void TrayMenu::setIconFile(const QString &path)
{
    // A missing file leaves the icon set before in place.
    if (QFileInfo(path).isFile())
        m_icon->setIcon(QIcon(path));
}

void TrayMenu::setHint(const QString &text)
{
    m_icon->setToolTip(text);
}

void TrayMenu::retranslate()
{
    for (const Item &item : items) {
        if (!item.english || qstrcmp(item.name, "test11") == 0)
            continue;
        // Starting from the English key each time lets this run again without piling up dots or
        // translating a translation.
        QString caption = Lang(QString::fromLatin1(item.english));
        if (item.dots)
            caption += QStringLiteral("...");
        action(QString::fromLatin1(item.name))->setText(caption);
    }
}
