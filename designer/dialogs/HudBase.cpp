#include "designer/dialogs/HudBase.h"

#include "foundation/Lang.h"
#include "platform/x11/X11Desktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace designer {

namespace {

const char *const HudStyle = R"(
QFrame#plWindow { background: #2b2d30; border: 1px solid #505050; }
QFrame#plWindow QLabel { color: #e0e0e0; }
QLabel#text { font-weight: bold; }
QToolButton#close { border: none; color: #c0c0c0; padding: 2px 6px; }
QToolButton#close:hover { color: white; background: #c0392b; }
)";

} // namespace

TfrmHudBase::TfrmHudBase(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(373, 318);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_plWindow = new QFrame(this);
    m_plWindow->setObjectName(QStringLiteral("plWindow"));
    m_plWindow->setStyleSheet(QString::fromLatin1(HudStyle));
    m_plWindow->installEventFilter(this);
    outer->addWidget(m_plWindow);

    // The content sits 20 from the sides and the bottom and 40 from the top,
    // below the title row.
    auto *grid = new QGridLayout(m_plWindow);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *titleRow = new QWidget(m_plWindow);
    titleRow->setFixedHeight(40);
    titleRow->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(20, 0, 8, 0);
    m_title = new QLabel(titleRow);
    m_title->setObjectName(QStringLiteral("text"));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_close = new QToolButton(titleRow);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setAutoRaise(true);
    // Esc closes from the keyboard: Tab goes to the dialog's own controls.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setAccessibleName(Lang(QStringLiteral("Close")));
    titleLayout->addWidget(m_title, 1);
    titleLayout->addWidget(m_close);
    titleRow->installEventFilter(this);
    m_titleRow = titleRow;
    grid->addWidget(titleRow, 0, 0, 1, 2);

    auto *contentBox = new QWidget(m_plWindow);
    auto *contentLayout = new QVBoxLayout(contentBox);
    contentLayout->setContentsMargins(20, 0, 20, 20);
    m_layRoot = new QWidget(contentBox);
    m_layRoot->setObjectName(QStringLiteral("layRoot"));
    contentLayout->addWidget(m_layRoot);
    grid->addWidget(contentBox, 1, 0, 1, 2);
    grid->setRowStretch(1, 1);

    m_grip = new QSizeGrip(m_plWindow);
    m_grip->setObjectName(QStringLiteral("sizegrip"));
    grid->addWidget(m_grip, 1, 1, Qt::AlignRight | Qt::AlignBottom);

    connect(m_close, &QToolButton::clicked, this, &TfrmHudBase::DoCloseClick);
    // FormCreate
    IsNeedDeActionEffect = false;
    isClosing = false;
    IsShowing = false;
    IsCanResize = true;
    RefreshLang();
}

void TfrmHudBase::RefreshLang()
{
    m_title->setText(getlang(m_caption));
}

QString TfrmHudBase::getlang(const QString &s)
{
    return Lang(s);
}

void TfrmHudBase::setCaption(const QString &caption)
{
    m_caption = caption;
    setWindowTitle(getlang(caption));
    m_title->setText(getlang(caption));
}

void TfrmHudBase::setCanResize(bool on)
{
    IsCanResize = on;
    m_grip->setVisible(on);
}

void TfrmHudBase::DoCloseClick()
{
    isClosing = true;
    close();
}

bool TfrmHudBase::eventFilter(QObject *watched, QEvent *event)
{
    // Only the dialog's own surface moves it: derived dialogs pass the
    // events of their lists on to here, and a press there is a choice.
    if (watched != m_plWindow && watched != m_titleRow)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton) {
            QWindow *w = windowHandle();
            if (!(m_useSystemMove && w && w->startSystemMove())) {
                m_dragging = true;
                m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
            }
            return true;
        }
    } else if (event->type() == QEvent::MouseMove && m_dragging) {
        move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
        return true;
    } else if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
        m_dragging = false;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmHudBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // A second Esc while closing does nothing.
        if (!isClosing)
            close();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmHudBase::centreOnParent()
{
    QWidget *p = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = p ? p->frameGeometry()
                         : (screen() ? screen()->availableGeometry() : QRect(0, 0, width(), height()));
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TfrmHudBase::showEvent(QShowEvent *event)
{
    if (!IsShowing)
        centreOnParent();
    m_grip->setVisible(IsCanResize);
    IsShowing = true;
    QDialog::showEvent(event);
}

void TfrmHudBase::closeEvent(QCloseEvent *event)
{
    isClosing = true;
    QDialog::closeEvent(event);
}

void TfrmHudBase::done(int result)
{
    isClosing = true;
    QDialog::done(result);
    // exec() frees a modal dialog itself (the flag is off while it runs).
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void TfrmHudBase::syncPlaceWithScreen()
{
    // A dialog placed before it is mapped can end up where it was asked to
    // be while the toolkit's window takes itself for being at its frame's
    // first corner: it then reports that place to screen readers, and
    // whatever maps its controls to the screen goes wrong. The X server
    // knows where the window is.
    if (!isWindow() || !isVisible() || m_dragging || !windowHandle())
        return;
    static vt::x11::X11Desktop x; // the user-interface thread's own
    if (!x.isOpen())
        return;
    const QRect real = x.clientInfo(vt::x11::WindowId(winId())).frame;
    // The window's own idea is the one that counts: it maps the controls to
    // the screen (the widget's may be right while the window's is not).
    if (real.isEmpty() || real.topLeft() == windowHandle()->framePosition())
        return;
    windowHandle()->setFramePosition(real.topLeft());
}

void TfrmHudBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            syncPlaceWithScreen();
            // The placing can reach the toolkit after the activation.
            QTimer::singleShot(300, this, [this] { syncPlaceWithScreen(); });
        }
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
    QDialog::changeEvent(event);
}

void TfrmHudBase::FormActivate()
{
    if (IsNeedDeActionEffect && !isClosing)
        FIsActive = true;
}

void TfrmHudBase::FormDeactivate()
{
    if (IsNeedDeActionEffect && !isClosing)
        FIsActive = false;
}

// ---- pop-up -----------------------------------------------------------------

TFrmPopupHudBase::TFrmPopupHudBase(QWidget *parent) : TfrmHudBase(parent)
{
    resize(352, 250);
    // The window manager's move takes the focus from the window while it
    // runs, which would close the picker: a picker follows the pointer.
    m_useSystemMove = false;
}

void TFrmPopupHudBase::showEvent(QShowEvent *event)
{
    QApplication::processEvents();
    TfrmHudBase::showEvent(event);
    IsShowing = true;
    // The keys go to the picker from the start: asked once the window is on
    // the screen (before, the request can reach the window manager ahead of
    // the window's own place).
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !isClosing) {
            raise();
            activateWindow();
        }
    });
}

void TFrmPopupHudBase::FormActivate()
{
}

void TFrmPopupHudBase::FormDeactivate()
{
    // Another window took the focus: the picker goes (not while it is
    // being moved).
    if (!isClosing && isVisible() && !isMoving()) {
        isClosing = true;
        close();
    }
}

namespace {

class EnterChooses : public QObject
{
public:
    EnterChooses(QAbstractItemView *view, std::function<void()> choose) : QObject(view), m_choose(std::move(choose))
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_choose();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_choose;
};

} // namespace

void ChooseOnEnter(QAbstractItemView *view, std::function<void()> choose)
{
    if (view && choose)
        new EnterChooses(view, std::move(choose));
}

} // namespace designer
