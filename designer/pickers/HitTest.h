// What lies under the pointer in a designer window, as one answer for the
// drag line: a node of a tree, an item of a list, an object of the design
// canvas (found through 3D layers), or just a widget. The area is where the
// target shows, in the window's coordinates.
#pragma once

#include <QPointer>
#include <QPolygonF>
#include <QWidget>

#include <functional>

class QGraphicsItem;
class QGraphicsView;
class QListWidgetItem;
class QTreeWidgetItem;

namespace designer::actions {

struct RHitTarget
{
    enum class Kind { None, TreeItem, ListItem, CanvasObject, Widget };
    Kind kind = Kind::None;
    QPointer<QWidget> widget;               // the tree, list, view or widget under the pointer
    QTreeWidgetItem *treeItem = nullptr;
    QListWidgetItem *listItem = nullptr;
    QPointer<QObject> object;               // the node's or item's object, or the canvas object
    QPolygonF area;                         // in the window's coordinates
    QString text;                           // the node's or item's text

    bool isNone() const { return kind == Kind::None; }
};

// The topmost scene object at a point of a view (view coordinates), or
// null. The designer's canvas provides its own; the default takes the
// front-most control under the point that is no selection frame.
using CanvasObjectFinder = std::function<QObject *(QGraphicsView *view, QPoint viewPos)>;
void SetCanvasObjectFinder(CanvasObjectFinder finder);
QObject *FindCanvasObject(QGraphicsView *view, QPoint viewPos);

// The target under a point of the screen inside root; widgets in `skip`
// (and their children) are looked through.
RHitTarget HitTestAt(QWidget *root, QPoint globalPos, const QList<QWidget *> &skip = {});
// Where a scene item shows in root: its local rectangle mapped through
// every transform on the way (3D layers included), then through the view.
QPolygonF CanvasItemArea(QWidget *root, QGraphicsView *view, QGraphicsItem *item);
// A canvas target for an object of a view (its area computed).
RHitTarget CanvasTarget(QWidget *root, QGraphicsView *view, QObject *object);

} // namespace designer::actions
