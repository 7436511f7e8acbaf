/*
 * Shows short notes in the top right corner of the primary screen, in a window that takes no
 * focus. Each add appends a row and restarts the timer, so earlier notes still on show stay longer
 * too. Hiding, by timeout or click, keeps the rows, and the next add clears them.
 */
#include "runtime/DeskNote.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int Width = 380;
constexpr int Margin = 16;

QStyle::StandardPixmap pixmapOf(QSystemTrayIcon::MessageIcon icon)
{
    switch (icon) {
    case QSystemTrayIcon::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QSystemTrayIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

DeskNote::DeskNote(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setFixedWidth(Width);
    setObjectName(QStringLiteral("DeskNote"));
    setStyleSheet(QStringLiteral("#DeskNote { border: 1px solid palette(mid); }"));
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(12, 10, 12, 10);
    m_rows->setSpacing(8);
    m_hide = new QTimer(this);
    m_hide->setSingleShot(true);
    connect(m_hide, &QTimer::timeout, this, &QWidget::hide);
}

void DeskNote::add(const QString &caption, const QString &text, QSystemTrayIcon::MessageIcon icon)
{
    // A note that went away starts again empty.
    if (isHidden())
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            // takeAt gives up only the layout item; the row widget still belongs to the window and
            // is deleted separately, along with its labels.
            delete item->widget();
            delete item;
        }
    // Removes the oldest rows before the new one is added, so the count does not pass MaxTexts.
    while (m_rows->count() >= MaxTexts) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto *picture = new QLabel(row);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    picture->setPixmap(style()->standardIcon(pixmapOf(icon), nullptr, this).pixmap(side, side));
    picture->setAlignment(Qt::AlignTop);
    // Escaping keeps a "<" in the input from being read as markup. Passing both strings to one arg
    // call keeps a "%2" in the caption from being replaced.
    auto *words = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(caption.toHtmlEscaped(), text.toHtmlEscaped()), row);
    words->setTextFormat(Qt::RichText);
    words->setWordWrap(true);
    // texts() reads the plain note back from here and uses the name to tell this label from the
    // picture, which has none.
    words->setAccessibleName(text);
    line->addWidget(picture);
    line->addWidget(words, 1);
    m_rows->addWidget(row);
    setWindowTitle(caption);
    setAccessibleName(caption);
    adjustSize();
    place();
    show();
    raise();
    m_hide->start(ShownMs);
}

QStringList DeskNote::texts() const
{
    QStringList list;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget *row = m_rows->itemAt(i)->widget())
            for (QLabel *words : row->findChildren<QLabel *>())
                if (!words->accessibleName().isEmpty())
                    list << words->accessibleName();
    return list;
}

void DeskNote::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    hide();
}

void DeskNote::place()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // QRect::right() is one less than the true edge, hence the + 1. With an area 1920 wide from 0,
    // x is 1919 + 1 - 380 - 16 = 1524.
    move(area.right() + 1 - width() - Margin, area.top() + Margin);
}
