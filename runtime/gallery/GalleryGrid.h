#pragma once
// The gallery's grid of themes: cells of 129 by 129 pixels, each a 128 by 128
// thumbnail with the theme's title on a dark band, as many columns as the
// grid's width holds (at least one), scrolled vertically. Clicking selects a
// cell, a double click asks for the theme to be applied.
#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace gallery {

inline constexpr int CellSize = 129;
inline constexpr int ThumbSize = 128;
// The title band: from this far below the cell's top, this high.
inline constexpr int BandTop = 88;
inline constexpr int BandHeight = 40;

// max(1, width / 129).
int ColumnCount(int gridWidth);
// The number of themes divided by the column count, rounded up.
int RowCount(int themeCount, int columns);
// Where a picture of that size lands in a 128 by 128 thumbnail: scaled to
// cover it (the larger of the two ratios), a wider picture moved left by half
// its excess, every picture aligned to the top.
QRect ThumbnailPictureRect(QSize picture);
// The thumbnail of a picture: white, the picture drawn into its rectangle.
QImage MakeThumbnail(const QImage &picture);

} // namespace gallery

class GalleryGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    struct Cell
    {
        QString title;
        QImage thumbnail;
    };

    explicit GalleryGrid(QWidget *parent = nullptr);

    void setCells(QList<Cell> cells);
    int count() const { return int(m_cells.size()); }
    QString title(int index) const;
    void setThumbnail(int index, const QImage &thumbnail);
    QImage thumbnail(int index) const;

    // The band picture drawn behind every title (stretched).
    void setBand(const QImage &band) { m_band = band; }

    int columns() const;
    int rows() const;
    // -1: none.
    int currentIndex() const { return m_current; }
    // Selects the cell (an index outside the list selects nothing and tells
    // nothing) and scrolls it into view.
    void setCurrentIndex(int index);
    void scrollToIndex(int index);
    // The cell's rectangle in the viewport.
    QRect cellRect(int index) const;
    int indexAt(QPoint viewportPoint) const;

Q_SIGNALS:
    void currentChanged(int index);
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateScrollBar();

    QList<Cell> m_cells;
    QImage m_band;
    int m_current = -1;
};
