// The action editor's timeline: the time ruler on top and one row per
// command below it, each row a bar whose left edge is the command's delay
// and whose length is its duration. The widget draws everything itself and
// handles the mouse itself: a press on a bar makes it current and drags its
// delay; a press on the dotted handle at the right end of an animating
// command's bar stretches its duration; the check box at the bar's start
// switches the command on and off. Geometry lives in the rows; the panel
// writes it back into the commands (TFmAction).
#pragma once

#include "designer/actions/ActionModel.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace vt::scene {
class TYCommand;
}

namespace designer::actions {

class TCmdTimeline : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        vt::scene::TYCommand *cm = nullptr;
        bool animates = false;
        QString text;
        RBar bar;
        bool enabled = true;
    };

    explicit TCmdTimeline(QWidget *parent = nullptr);

    void clear();
    int addRow(vt::scene::TYCommand *cm, bool animates, const QString &text);
    void removeRow(int row);
    void moveRow(int from, int to);
    // New bar and text of a row (after its command was edited).
    void updateRow(int row, const RBar &bar, const QString &text);
    int count() const { return int(m_rows.size()); }
    const Row &row(int i) const { return m_rows.at(size_t(i)); }
    int rowOf(const vt::scene::TYCommand *cm) const;

    // The current row (its bar is lit), -1 for none.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // Vertical scrolling of the rows (the ruler stays).
    int scrollY() const { return m_scrollY; }
    void setScrollY(int y);
    // Height of all rows, from the top of the row list.
    int contentHeight() const;
    // Height of the visible row list.
    int rowsViewportHeight() const;

    // Geometry in widget coordinates.
    QRectF barRect(int row) const;
    QRectF handleRect(int row) const;
    QRectF checkRect(int row) const;
    // The row under a point (any x), -1 for none.
    int rowAt(QPointF pos) const;
    // Whether a drag is under way.
    bool isBarDragging() const { return m_dragBar >= 0; }
    bool isHandleDragging() const { return m_dragHandle >= 0; }

    static constexpr int RowsTop = 26;
    // Colours of the bars and the ruler.
    static constexpr unsigned BarColor = 0xFF2B4155;
    static constexpr unsigned CurrentBarColor = 0xFF355775;
    static constexpr unsigned BarStroke = 0xFF1C1C1C;
    static constexpr unsigned RulerFill = 0xFF484848;
    static constexpr unsigned TickColor = 0xFFA3B6C8;

Q_SIGNALS:
    void barPressed(int row, Qt::MouseButton button, QPoint globalPos);
    void barMoved(int row);
    void barReleased(int row);
    void handlePressed(int row);
    void handleMoved(int row);
    void handleReleased(int row);
    // A press on the row list outside a bar; row -1 when under no row.
    void emptyPressed(int row, Qt::MouseButton button, QPoint globalPos);
    void enabledToggled(int row, bool on);
    // One notch of the wheel over the rows: +1 up, -1 down.
    void wheelNotch(int direction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void paintRuler(class QPainter &p);
    int rowTop(int row) const;

    std::vector<Row> m_rows;
    int m_current = -1;
    int m_scrollY = 0;
    int m_dragBar = -1;
    double m_cmdDownX = 0;
    int m_dragHandle = -1;
    double m_lineDownX = 0;
    double m_lineStartWidth = 0;
};

} // namespace designer::actions
