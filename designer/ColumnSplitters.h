// The splitters of the main form: the three columns (tree, canvas, property
// panel) and the rows of each. They take the author's positions from
// settings.ini once the window has its size, else widths that show the tree
// and the property panel's rows whole, and keep what the author moves.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QSplitter;
class QTimer;

namespace designer {

// The widths of the tree, the canvas and the property panel for a window
// whose columns share total pixels, when the author has set none: the panel
// at least panelMinimum wide, so its rows show whole.
QList<int> DefaultColumnWidths(int total, int panelMinimum);

class TColumnSplitters : public QObject
{
public:
    TColumnSplitters(QSplitter *columns, QSplitter *rightRows, QSplitter *leftRows, QSplitter *centreRows,
                     QObject *parent = nullptr);

    // The stored positions, or the default widths; nothing before the
    // window is laid out.
    void Place();
    void PlaceDefaultColumns();
    void Save();
    bool placed() const { return m_placed; }
    // The columns have the default widths (the author has moved none).
    bool byDefault() const { return m_byDefault; }

    // How wide the property panel's rows need to be (0: no panel yet).
    std::function<int()> panelMinimumWidth;
    // The log's row while it is folded to its header: the height it had
    // open, which is what is kept (-1: it is open).
    std::function<int()> foldedLogHeight;

private:
    QSplitter *m_splMain;
    QSplitter *m_sptBottom;
    QSplitter *m_leftSplit;
    QSplitter *m_designSplit;
    QTimer *m_save;
    bool m_placed = false;
    bool m_byDefault = false;
};

} // namespace designer
