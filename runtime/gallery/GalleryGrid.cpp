#include "runtime/gallery/GalleryGrid.h"

#include "foundation/ValueText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace gallery {

int ColumnCount(int gridWidth)
{
    return std::max(1, gridWidth / CellSize);
}

int RowCount(int themeCount, int columns)
{
    if (themeCount <= 0)
        return 0;
    columns = std::max(1, columns);
    return (themeCount + columns - 1) / columns;
}

QRect ThumbnailPictureRect(QSize picture)
{
    if (picture.isEmpty())
        return QRect(0, 0, ThumbSize, ThumbSize);
    const double scale = std::max(double(ThumbSize) / picture.width(), double(ThumbSize) / picture.height());
    const int w = int(RoundHalfEven(picture.width() * scale));
    const int h = int(RoundHalfEven(picture.height() * scale));
    const int x = w > ThumbSize ? -((w - ThumbSize) / 2) : 0;
    return QRect(x, 0, w, h);
}

QImage MakeThumbnail(const QImage &picture)
{
    QImage thumb(ThumbSize, ThumbSize, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    if (picture.isNull())
        return thumb;
    QPainter p(&thumb);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(ThumbnailPictureRect(picture.size()), picture);
    return thumb;
}

} // namespace gallery

using namespace gallery;

GalleryGrid::GalleryGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    verticalScrollBar()->setSingleStep(CellSize / 4);
}

void GalleryGrid::setCells(QList<Cell> cells)
{
    m_cells = std::move(cells);
    m_current = -1;
    updateScrollBar();
    viewport()->update();
}

void GalleryGrid::setThumbnail(int index, const QImage &thumbnail)
{
    if (index < 0 || index >= m_cells.size())
        return;
    m_cells[index].thumbnail = thumbnail;
    viewport()->update(cellRect(index));
}

QImage GalleryGrid::thumbnail(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells.at(index).thumbnail : QImage();
}

int GalleryGrid::columns() const
{
    return ColumnCount(viewport()->width());
}

int GalleryGrid::rows() const
{
    return RowCount(count(), columns());
}

void GalleryGrid::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_cells.size())
        return;
    if (index != m_current) {
        const int old = m_current;
        m_current = index;
        if (old >= 0)
            viewport()->update(cellRect(old));
        viewport()->update(cellRect(index));
    }
    scrollToIndex(index);
    Q_EMIT currentChanged(index);
}

void GalleryGrid::scrollToIndex(int index)
{
    if (index < 0 || index >= m_cells.size())
        return;
    updateScrollBar();
    const QRect r = cellRect(index);
    QScrollBar *bar = verticalScrollBar();
    if (r.top() < 0)
        bar->setValue(bar->value() + r.top());
    else if (r.bottom() >= viewport()->height())
        bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1);
}

QRect GalleryGrid::cellRect(int index) const
{
    const int cols = columns();
    return QRect((index % cols) * CellSize, (index / cols) * CellSize - verticalScrollBar()->value(), CellSize,
                 CellSize);
}

int GalleryGrid::indexAt(QPoint p) const
{
    const int cols = columns();
    const int y = p.y() + verticalScrollBar()->value();
    if (p.x() < 0 || y < 0 || p.x() >= cols * CellSize)
        return -1;
    const int index = (y / CellSize) * cols + p.x() / CellSize;
    return index < count() ? index : -1;
}

void GalleryGrid::updateScrollBar()
{
    const int content = rows() * CellSize;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void GalleryGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void GalleryGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::white);
    const int cols = columns();
    const int top = verticalScrollBar()->value();
    const int firstRow = std::max(0, (event->rect().top() + top) / CellSize);
    const int lastRow = (event->rect().bottom() + top) / CellSize;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int index = row * cols + col;
            if (index >= count())
                return;
            const QRect cell = cellRect(index);
            const Cell &c = m_cells.at(index);
            if (!c.thumbnail.isNull())
                p.drawImage(cell.topLeft(), c.thumbnail);
            const QRect band(cell.left(), cell.top() + BandTop, CellSize - 1, BandHeight);
            if (!m_band.isNull())
                p.drawImage(band, m_band);
            else
                p.fillRect(band, QColor(0, 0, 0, 128));
            p.setPen(Qt::white);
            const QString title = p.fontMetrics().elidedText(c.title, Qt::ElideRight, band.width() - 4);
            p.drawText(band, Qt::AlignCenter | Qt::TextSingleLine, title);
            if (index == m_current) {
                QPen pen(QColor(15, 118, 192));
                pen.setWidth(4);
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRect(cell.topLeft(), QSize(CellSize - 1, CellSize - 1)).adjusted(2, 2, -2, -2));
            }
        }
    }
}

void GalleryGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        setCurrentIndex(indexAt(event->position().toPoint()));
    QAbstractScrollArea::mousePressEvent(event);
}

void GalleryGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0) {
        setCurrentIndex(index);
        Q_EMIT activated(index);
    }
}

void GalleryGrid::keyPressEvent(QKeyEvent *event)
{
    const int cols = columns();
    int next = m_current;
    switch (event->key()) {
    case Qt::Key_Left: next -= 1; break;
    case Qt::Key_Right: next += 1; break;
    case Qt::Key_Up: next -= cols; break;
    case Qt::Key_Down: next += cols; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0)
            Q_EMIT activated(m_current);
        return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    if (m_current < 0)
        next = 0;
    setCurrentIndex(next);
}
