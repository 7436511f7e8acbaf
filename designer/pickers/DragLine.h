// The drag line: the user pulls a rubber-band line from a handle to a
// target in the same window. While the line is pulled the window is dimmed
// behind an overlay, the line follows the pointer from the centre of the
// start control, the target under the pointer is lit (from a snapshot of
// the window taken at the start) and framed when the caller accepts it, and
// a hint follows the pointer. On release the caller always hears the end:
// with the accepted target, or with none.
//
// There is one selector for the program (StartDragLine, UpdateDragLine,
// EndDragLine); user-interface thread only.
#pragma once

#include "designer/pickers/HitTest.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace designer::actions {

// Whether a target is accepted; may replace it (a tree node by its object)
// and set the hint (the object's name).
using TYValidingEvent = std::function<bool(RHitTarget &target, QString &hint)>;
// The end of a line: the accepted target, or a target of kind None.
using TYDragLineSelectedEvent = std::function<void(const RHitTarget &selected)>;

class TYDragLineSelector;

// The dimming overlay: paints what the selector holds.
class TDragLineOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit TDragLineOverlay(TYDragLineSelector *owner);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TYDragLineSelector *m_owner;
};

class TYDragLineSelector
{
public:
    TYDragLineSelector();
    ~TYDragLineSelector();
    TYDragLineSelector(const TYDragLineSelector &) = delete;
    TYDragLineSelector &operator=(const TYDragLineSelector &) = delete;

    // Nothing without a root or a start control, or while a line is pulled.
    void Start(QWidget *aRootForm, QWidget *aStartControl, TYValidingEvent aOnValiding,
               TYDragLineSelectedEvent aOnDragLineSelected, double aWinScale);
    // The pointer moved (screen coordinates); without a position the
    // cursor's.
    void Update(QPoint globalPos);
    void Update();
    // Ends the line: the accepted target (kind None for none), which the
    // selection callback hears as well.
    RHitTarget EndDrag();

    bool IsStartDragLine = false;
    double winScale = 1;
    // In the root form's coordinates.
    QPointF lineStartPt;
    QPointF lineEndPt;
    RHitTarget LastSelected;
    QString hint;
    QImage bmpForm;

    static constexpr unsigned HintTextColor = 0xFFFFFFFF;
    static constexpr unsigned ConBoardColor = 0xFFFF6347;
    static constexpr unsigned LineColor = 0xFF1E90FF;
    static constexpr unsigned LineSelectedColor = 0xFFFF6347;
    // "0,0,0,100": black at alpha 100.
    static constexpr unsigned BgColor = 0x64000000;

    QWidget *rootForm() const { return m_root; }
    QWidget *startControl() const { return m_start; }
    TDragLineOverlay *overlay() const { return m_bg; }
    // The overlay as it paints now.
    QImage grabOverlay() const;

private:
    QPointer<QWidget> m_root;
    QPointer<QWidget> m_start;
    QPointer<TDragLineOverlay> m_bg;
    TYValidingEvent m_onValiding;
    TYDragLineSelectedEvent m_onSelected;
};

// The program's one selector (made on first use when asked).
TYDragLineSelector *DragLineSelector(bool create = false);
// Starts a line; false when none was started.
bool StartDragLine(QWidget *aRootForm, QWidget *aStartControl, double aWinScale,
                   TYDragLineSelectedEvent aOnSelected, TYValidingEvent aOnValiding);
void UpdateDragLine(QPoint globalPos);
void UpdateDragLine();
RHitTarget EndDragLine();
// Frees the selector (program end, tests).
void FreeDragLineSelector();

// The action panel's handle: a dot that starts the line when pressed and
// follows the pointer until released.
class TDragLineButton : public QWidget
{
    Q_OBJECT
public:
    explicit TDragLineButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {20, 25}; }
    // Called on a press; true when a line was started.
    std::function<bool()> onPress;

    static constexpr unsigned EnabledColor = 0xFF1E90FF;
    static constexpr unsigned DisabledColor = 0xFF808080;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pulling = false;
};

} // namespace designer::actions
