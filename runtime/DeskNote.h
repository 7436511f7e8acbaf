#pragma once
// A note in a corner of the screen for what the tray icon's balloon would
// say when the session has no notification area to show one. It takes
// neither the keyboard nor the mouse from what the user is doing, goes on a
// click and by itself after a while, and gathers the notes of a short span
// into one window instead of piling windows up.
#include <QSystemTrayIcon>
#include <QWidget>

class QLabel;
class QTimer;
class QVBoxLayout;

class DeskNote : public QWidget
{
    Q_OBJECT
public:
    // How long a note stays after its last text arrived.
    static constexpr int ShownMs = 15000;
    // The newest texts kept in the window; older ones make way.
    static constexpr int MaxTexts = 3;

    explicit DeskNote(QWidget *parent = nullptr);
    // Adds the text (with its kind's icon) and shows the note at the top
    // right of the primary screen.
    void add(const QString &caption, const QString &text, QSystemTrayIcon::MessageIcon icon);
    QStringList texts() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    QVBoxLayout *m_rows = nullptr;
    QTimer *m_hide = nullptr;
};
