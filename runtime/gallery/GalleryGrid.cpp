/*
 * Draws the cells itself in one scroll area, without child widgets: a cell's place follows from
 * its index, the column count and the scroll value, with cellRect and indexAt as opposite
 * directions of the same sum. Mouse, keys and screen readers all select through setCurrentIndex,
 * which repaints, scrolls, tells accessibility and emits currentChanged. The functions in the
 * gallery namespace hold the layout and scaling rules and need no widget. Accessible items are
 * created on demand and know just their index, so setCells drops them before it replaces the
 * cells.
 */
#include "runtime/gallery/GalleryGrid.h"

#include "foundation/ValueText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>

namespace gallery {

// Whole cells that fit, but at least one: the result is used as a divisor, and a grid narrower
// than a cell must not give zero.
int ColumnCount(int gridWidth)
{
    return std::max(1, gridWidth / CellSize);
}

// Rounds up so that a part-filled last row counts: 7 themes in 3 columns give (7 + 2) / 3 = 3
// rows, 6 give 8 / 3 = 2.
int RowCount(int themeCount, int columns)
{
    if (themeCount <= 0)
        return 0;
    columns = std::max(1, columns);
    return (themeCount + columns - 1) / columns;
}

// Where to draw a picture so that it covers the whole thumbnail without being distorted; what
// sticks out is cut off by the image's edge. An empty size gives the plain square and avoids a
// division by zero.
QRect ThumbnailPictureRect(QSize picture)
{
    if (picture.isEmpty())
        return QRect(0, 0, ThumbSize, ThumbSize);
    // The larger factor makes the shorter side fit exactly. A picture twice as wide as high comes
    // out ThumbSize high and twice that wide.
    const double scale = std::max(double(ThumbSize) / picture.width(), double(ThumbSize) / picture.height());
    const int w = int(RoundHalfEven(picture.width() * scale));
    const int h = int(RoundHalfEven(picture.height() * scale));
    // A wide picture is centred, losing the same on the left and right. A tall one starts at the
    // top and loses its lower part.
    const int x = w > ThumbSize ? -((w - ThumbSize) / 2) : 0;
    return QRect(x, 0, w, h);
}

QImage MakeThumbnail(const QImage &picture)
{
    // The format has no transparency: see-through parts of a picture come out white, and a null
    // picture gives a plain white square.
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


namespace {

// A screen reader sees the grid as a list of its themes: each item has the
// theme's title as its name, tells whether it is the selected one, selects
// on "SetFocus" and applies on "Press" (as a double click does).
class GalleryItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    GalleryItemAccessible(GalleryGrid *grid, int index) : m_grid(grid), m_index(index) {}

    // A screen reader can hold an item longer than the grid or the cell exists. The QPointer turns
    // null with the grid, and the index is checked against the present count, so the other methods
    // ask this first.
    bool isValid() const override { return m_grid && m_index < m_grid->count(); }
    // A cell is no QObject, so Qt cannot find its interface through one; the list has to register
    // and release it by hand.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? m_grid->title(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // cellRect is in viewport coordinates with scrolling already taken off; accessibility
        // wants the screen's.
        const QRect r = m_grid->cellRect(m_index);
        return QRect(m_grid->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.selectable = true;
        s.focusable = true;
        if (!isValid())
            return s;
        s.selected = m_grid->currentIndex() == m_index;
        s.focused = s.selected && m_grid->hasFocus();
        s.offscreen = !m_grid->viewport()->rect().intersects(m_grid->cellRect(m_index));
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {setFocusAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        // "Press" selects first, because the gallery's handler for activated applies the selected
        // theme and does not look at the index.
        if (name == setFocusAction() || name == pressAction())
            m_grid->setCurrentIndex(m_index);
        if (name == pressAction())
            Q_EMIT m_grid->activated(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<GalleryGrid> m_grid;
    int m_index;
};

// The list side: makes an item when it is first asked for and keeps its id by index, so repeated
// questions about a cell get the same interface.
class GalleryGridAccessible : public QAccessibleWidget
{
public:
    explicit GalleryGridAccessible(GalleryGrid *grid) : QAccessibleWidget(grid, QAccessible::List) {}
    ~GalleryGridAccessible() override { forgetItems(); }

    GalleryGrid *grid() const { return static_cast<GalleryGrid *>(widget()); }
    int childCount() const override { return grid()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto it = m_items.constFind(index);
        if (it != m_items.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *item = new GalleryItemAccessible(grid(), index);
        // Registering hands the item over to Qt's accessibility cache, which is why m_items holds
        // ids and no pointers. It lives until forgetItems deletes it by id.
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // A point beside the cells gives -1, which child turns into null.
        return child(grid()->indexAt(grid()->viewport()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessibleInterface *focusChild() const override
    {
        return grid()->hasFocus() ? child(grid()->currentIndex()) : nullptr;
    }
    // The themes listed anew: the items of the old list are gone.
    void forgetItems()
    {
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
        m_items.clear();
    }

private:
    mutable QHash<int, QAccessible::Id> m_items;
};

// Qt asks this factory about other objects as well; null means the object is not ours and leaves
// it to the other factories.
QAccessibleInterface *galleryAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("GalleryGrid") && object && object->isWidgetType())
        return new GalleryGridAccessible(static_cast<GalleryGrid *>(object));
    return nullptr;
}

void tellAccessibility(GalleryGrid *grid, QAccessible::Event kind, int index)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(grid, kind);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

} // namespace

using namespace gallery;

GalleryGrid::GalleryGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The static's initialiser runs once, with the first grid, so later grids do not install the
    // factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(galleryAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    verticalScrollBar()->setSingleStep(CellSize / 4);
}

// Emits no currentChanged although the selection is dropped; the caller has to select a cell or
// clear its own state afterwards.
void GalleryGrid::setCells(QList<Cell> cells)
{
    // Done before the cells change: an old item would otherwise answer with the title of whatever
    // theme now has its index.
    if (QAccessible::isActive())
        if (auto *list = dynamic_cast<GalleryGridAccessible *>(QAccessible::queryAccessibleInterface(this)))
            list->forgetItems();
    m_cells = std::move(cells);
    m_current = -1;
    updateScrollBar();
    viewport()->update();
}

QString GalleryGrid::title(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells.at(index).title : QString();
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

// The one way to select. An index out of range is ignored, so a click beside the cells, or an
// arrow key past the end, keeps the selection. currentChanged goes out even when the index stays
// the same, and comes last, when the grid's own state is complete.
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
    tellAccessibility(this, QAccessible::Selection, index);
    if (hasFocus())
        tellAccessibility(this, QAccessible::Focus, index);
    Q_EMIT currentChanged(index);
}

void GalleryGrid::scrollToIndex(int index)
{
    if (index < 0 || index >= m_cells.size())
        return;
    // A scroll bar clamps its value to its range, so a range left over from other cells or another
    // size could stop the move short.
    updateScrollBar();
    const QRect r = cellRect(index);
    QScrollBar *bar = verticalScrollBar();
    // Moves no further than needed. A cell top at -30 scrolls up by 30; a bottom at 520 in a
    // viewport 500 high scrolls down by 21, which puts it on the last visible line, 499.
    if (r.top() < 0)
        bar->setValue(bar->value() + r.top());
    else if (r.bottom() >= viewport()->height())
        bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1);
}

QRect GalleryGrid::cellRect(int index) const
{
    const int cols = columns();
    // With 3 columns, index 7 lies in column 7 % 3 = 1 and row 7 / 3 = 2, counted from 0.
    return QRect((index % cols) * CellSize, (index / cols) * CellSize - verticalScrollBar()->value(), CellSize,
                 CellSize);
}

int GalleryGrid::indexAt(QPoint p) const
{
    const int cols = columns();
    const int y = p.y() + verticalScrollBar()->value();
    // The strip to the right of the last column has to be excluded, or its points would count as
    // the first cell of the next row.
    if (p.x() < 0 || y < 0 || p.x() >= cols * CellSize)
        return -1;
    const int index = (y / CellSize) * cols + p.x() / CellSize;
    return index < count() ? index : -1;
}

void GalleryGrid::updateScrollBar()
{
    const int content = rows() * CellSize;
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range is what does not fit: 0 when all rows are visible, so the bar stays but cannot
    // move.
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void GalleryGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width can change the column count and with it the number of rows, not just the visible
    // height.
    updateScrollBar();
}

void GalleryGrid::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::white);
    const int cols = columns();
    const int top = verticalScrollBar()->value();
    // Limits the work to the rows the exposed area touches, so a single new thumbnail does not
    // redraw the whole grid.
    const int firstRow = std::max(0, (event->rect().top() + top) / CellSize);
    const int lastRow = (event->rect().bottom() + top) / CellSize;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int index = row * cols + col;
            // Cells fill the rows in order without gaps, so the first index past the end means
            // nothing is left to draw.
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
                // A pen 4 wide reaches 2 pixels to either side of its line; moved in by 2, the
                // frame stays inside the cell and is covered by the repaint of that cell alone.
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
        // The first press of the double click has normally selected the cell already; selecting
        // again makes sure it is current before activated goes out.
        setCurrentIndex(index);
        Q_EMIT activated(index);
    }
}

// Arrows work on the plain index, so Left from the start of a row goes to the end of the row
// above. With 7 themes in 3 columns, Down from 5 gives 8, which setCurrentIndex refuses.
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
        // Enter is taken even with nothing selected, so it does not travel on to the dialog's
        // default button.
        if (m_current >= 0)
            Q_EMIT activated(m_current);
        return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    // With no selection the sums start from -1, and Down in 3 columns would land on 2; whichever
    // arrow comes first selects the first theme instead.
    if (m_current < 0)
        next = 0;
    setCurrentIndex(next);
}
