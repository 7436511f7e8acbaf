#pragma once
// The notification-area icon of the runtime and its menu, in the menu's fixed
// order: (hidden "test1"), Change Theme (the default item, also a left click
// on the icon), Edit Theme, Download Theme, Make Theme, a separator, Settings,
// About, a separator, Reload, Exit. Each action carries its item's name as
// object name ("miChangeTheme", ...), so callers and tests find it by name.
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;

class TrayMenu : public QObject
{
    Q_OBJECT
public:
    explicit TrayMenu(QObject *parent = nullptr);
    ~TrayMenu() override;

    // The item names in menu order; separators are "-".
    static QStringList itemNames();

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }
    QAction *action(const QString &name) const;

    // The icon from a file (nothing when the file does not exist).
    void setIconFile(const QString &path);
    void setHint(const QString &text);
    // The translated captions.
    void retranslate();

Q_SIGNALS:
    // A left click (or activation) on the icon.
    void clicked();
    // Just before the menu opens.
    void aboutToPopup();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
};
