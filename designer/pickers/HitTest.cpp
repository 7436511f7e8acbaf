/*
 * Works out what lies under a screen point inside a root widget: a tree row, a list row, a canvas
 * object or, failing those, the plain widget. HitTestAt finds the widget and walks up its parents;
 * for a graphics view it asks FindCanvasObject and lets CanvasTarget describe the answer. Areas
 * are polygons in the root's coordinates. SetCanvasObjectFinder can replace the canvas search.
 */
#include "designer/pickers/HitTest.h"

#include "platform/ui/Control.h"
#include "scene/controls/VtControls.h"

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QListWidget>
#include <QTreeWidget>

namespace designer::actions {

namespace {

// While this holds an empty finder, FindCanvasObject uses its own search.
CanvasObjectFinder &finder()
{
    static CanvasObjectFinder f;
    return f;
}

bool inSelectionFrame(QGraphicsItem *item)
{
    // Starts at the item itself and climbs, so parts nested in a TvtSelection count as the frame
    // too.
    for (QGraphicsItem *i = item; i; i = i->parentItem())
        if (auto *o = i->toGraphicsObject(); o && qobject_cast<vt::scene::TvtSelection *>(o))
            return true;
    return false;
}

bool skipped(QWidget *w, const QList<QWidget *> &skip)
{
    // isAncestorOf is false for the widget itself, hence the separate comparison; null entries are
    // passed over.
    for (QWidget *s : skip)
        if (s && (w == s || s->isAncestorOf(w)))
            return true;
    return false;
}

// root must be an ancestor of from, as mapTo requires. With from's corner at 40,60 in root, the
// point 5,5 becomes 45,65.
QPolygonF toRoot(QWidget *root, QWidget *from, const QPolygonF &poly)
{
    QPolygonF out;
    for (const QPointF &p : poly)
        out << QPointF(from->mapTo(root, QPoint(0, 0))) + p;
    return out;
}

} // namespace

void SetCanvasObjectFinder(CanvasObjectFinder f)
{
    finder() = std::move(f);
}

QObject *FindCanvasObject(QGraphicsView *view, QPoint viewPos)
{
    if (!view)
        return nullptr;
    // A set finder decides alone: its null means no object, and the search below is not tried.
    if (finder())
        return finder()(view, viewPos);
    // items() lists the topmost first, so the first control that passes the checks wins.
    for (QGraphicsItem *item : view->items(viewPos)) {
        if (inSelectionFrame(item))
            continue;
        QGraphicsObject *o = item->toGraphicsObject();
        auto *c = qobject_cast<vt::ui::Control *>(o);
        if (!c || !c->isVisible() || qobject_cast<vt::scene::TLayer3DContent *>(c))
            continue;
        return c;
    }
    return nullptr;
}

QPolygonF CanvasItemArea(QWidget *root, QGraphicsView *view, QGraphicsItem *item)
{
    if (!root || !view || !item)
        return {};
    QRectF local = item->boundingRect();
    if (auto *c = qobject_cast<vt::ui::Control *>(item->toGraphicsObject()))
        local = QRectF(0, 0, c->width(), c->height());
    // The four corners are mapped as a polygon, so a rotated item keeps its slanted outline.
    const QPolygonF scenePoly = item->mapToScene(local);
    const QPolygon viewPoly = view->mapFromScene(scenePoly);
    return toRoot(root, view->viewport(), QPolygonF(viewPoly));
}

RHitTarget CanvasTarget(QWidget *root, QGraphicsView *view, QObject *object)
{
    RHitTarget t;
    t.kind = RHitTarget::Kind::CanvasObject;
    t.widget = view;
    t.object = object;
    // An object that is no Control still gives a CanvasObject target, but with empty area and
    // text.
    if (auto *c = qobject_cast<vt::ui::Control *>(object)) {
        t.area = CanvasItemArea(root, view, c);
        t.text = c->name();
    }
    return t;
}

RHitTarget HitTestAt(QWidget *root, QPoint globalPos, const QList<QWidget *> &skip)
{
    RHitTarget t;
    if (!root)
        return t;
    const QPoint local = root->mapFromGlobal(globalPos);
    // If the child found is a skipped widget, the result is an empty target; what lies beneath is
    // not looked for.
    QWidget *w = root->childAt(local);
    // The start control and the overlay are never targets.
    if (!w || skipped(w, skip))
        return t;
    // A point on a row hits the viewport, so the tree, list or view is found among the parents.
    // The nearest one decides: a spot without row or object ends the walk and yields w as a plain
    // Widget.
    for (QWidget *p = w; p && p != root->parentWidget(); p = p->parentWidget()) {
        if (auto *tree = qobject_cast<QTreeWidget *>(p)) {
            const QPoint vp = tree->viewport()->mapFromGlobal(globalPos);
            if (QTreeWidgetItem *item = tree->itemAt(vp)) {
                t.kind = RHitTarget::Kind::TreeItem;
                t.widget = tree;
                t.treeItem = item;
                t.text = item->text(0);
                t.area = toRoot(root, tree->viewport(), QPolygonF(QRectF(tree->visualItemRect(item))));
                return t;
            }
            break;
        }
        if (auto *list = qobject_cast<QListWidget *>(p)) {
            const QPoint vp = list->viewport()->mapFromGlobal(globalPos);
            if (QListWidgetItem *item = list->itemAt(vp)) {
                t.kind = RHitTarget::Kind::ListItem;
                t.widget = list;
                t.listItem = item;
                t.text = item->text();
                t.area = toRoot(root, list->viewport(), QPolygonF(QRectF(list->visualItemRect(item))));
                return t;
            }
            break;
        }
        if (auto *view = qobject_cast<QGraphicsView *>(p)) {
            const QPoint vp = view->viewport()->mapFromGlobal(globalPos);
            if (QObject *o = FindCanvasObject(view, vp))
                return CanvasTarget(root, view, o);
            break;
        }
    }
    t.kind = RHitTarget::Kind::Widget;
    t.widget = w;
    t.area = QPolygonF(QRectF(QRect(w->mapTo(root, QPoint(0, 0)), w->size())));
    return t;
}

} // namespace designer::actions
