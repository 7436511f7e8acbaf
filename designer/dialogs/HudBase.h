// The look and the common behaviour of every designer dialog: a frameless
// window whose whole surface is one styled panel with its own title, close
// button and size grip; Esc closes it, a press on the panel moves it, and its
// title is translated. A closed dialog frees itself, so whoever shows one
// keeps at most a guarded pointer (QPointer) to it and never frees it again.
//
// TFrmPopupHudBase is the base of the small pickers: it also closes as soon
// as another window becomes active.
#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>

class QLabel;
class QSizeGrip;
class QToolButton;
class QFrame;
class QAbstractItemView;

namespace designer {

class TfrmHudBase : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool IsActive READ IsActive)

public:
    explicit TfrmHudBase(QWidget *parent = nullptr);

    bool IsActive() const { return FIsActive; }
    bool IsNeedDeActionEffect = false;
    bool isClosing = false;
    bool IsCanResize = true;
    bool IsShowing = false;

    // Derived dialogs set their texts here; the base sets the title.
    virtual void RefreshLang();
    static QString getlang(const QString &s);
    // The close button: closing, then closed.
    void DoCloseClick();

    // The content area: derived dialogs put their controls here.
    QWidget *layRoot() const { return m_layRoot; }
    QFrame *plWindow() const { return m_plWindow; }
    QLabel *titleLabel() const { return m_title; }
    QToolButton *closeButton() const { return m_close; }
    QSizeGrip *sizeGrip() const { return m_grip; }

    // The (untranslated) caption; the title shows its translation.
    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }
    void setCanResize(bool on);

protected:
    // The platform's window move, or following the pointer where the
    // window manager offers none.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // OK and Cancel of a dialog that is not modal free it too.
    void done(int result) override;
    void changeEvent(QEvent *event) override;
    virtual void FormActivate();
    virtual void FormDeactivate();
    // The window follows the pointer (a press on its panel is held).
    bool isMoving() const { return m_dragging; }
    // A press on the panel starts the window manager's move; off: the
    // window follows the pointer itself.
    bool m_useSystemMove = true;

private:
    void centreOnParent();
    // Takes the place the window manager gave the window, where the toolkit
    // missed it.
    void syncPlaceWithScreen();

    bool FIsActive = false;
    QFrame *m_plWindow = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QSizeGrip *m_grip = nullptr;
    QWidget *m_layRoot = nullptr;
    QWidget *m_titleRow = nullptr;
    QString m_caption;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

class TFrmPopupHudBase : public TfrmHudBase
{
    Q_OBJECT
public:
    explicit TFrmPopupHudBase(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void FormActivate() override;
    void FormDeactivate() override;
};

// Return or Enter in a picker's list chooses its current item, as a click
// on it does.
void ChooseOnEnter(QAbstractItemView *view, std::function<void()> choose);

} // namespace designer
