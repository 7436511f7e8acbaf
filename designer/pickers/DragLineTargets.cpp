/*
 * Decides which hits of the drag line count as targets and what the picked one leads to. The
 * validator reduces a tree node, a list item or a canvas control to a theme object, writes that
 * object back into the target and sets the hint. The selection handler later reads the object from
 * the same target and pairs it with the host's current object.
 */
#include "designer/pickers/DragLineTargets.h"

#include "designer/tree/DesignTree.h"
#include "designer/actions/ActionHost.h"
#include "designer/actions/FmAction.h"
#include "designer/pickers/SelectTriggerCmd.h"
#include "designer/frames/Propertys.h"
#include "platform/ui/Control.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "themes/ThemeLoader.h"

#include <QGraphicsView>
#include <QListWidget>
#include <QTreeWidget>

namespace designer::actions {

namespace {

// The theme object's own name comes first, then the Qt object name; null gives an empty string.
QString nameOf(QObject *obj)
{
    if (auto *yo = vt::scene::GetYObjectBase(obj))
        return yo->name();
    return obj ? obj->objectName() : QString();
}

bool isThemeObject(QObject *obj)
{
    return obj && vt::scene::GetYObjectBase(obj) != nullptr;
}

} // namespace

bool OnActionTargetDragValid(RHitTarget &target, QString &hint)
{
    switch (target.kind) {
    case RHitTarget::Kind::TreeItem: {
        TDesignTreeItem *node = asDesignItem(target.treeItem);
        QObject *o = node ? node->object.data() : nullptr;
        if (!isThemeObject(o))
            return false;
        target.object = o;
        hint = target.text;
        return true;
    }
    case RHitTarget::Kind::ListItem: {
        IActionHost *host = ActionHost();
        TThemeLoader *loader = host ? host->ThemeLoader() : nullptr;
        QObject *o = target.object.data();
        // An item that carries no object is looked up by its text, trimmed and in lower case: "
        // Clock1 " is sought as "clock1".
        if (!o && loader && target.listItem)
            o = loader->FindObject(target.listItem->text().trimmed().toLower());
        if (!isThemeObject(o))
            return false;
        target.object = o;
        hint = target.text;
        return true;
    }
    case RHitTarget::Kind::CanvasObject: {
        auto *c = qobject_cast<vt::ui::Control *>(target.object.data());
        // Climbs from the control that was hit to the nearest theme object. The cast gives null at
        // a parent that is no Control, which ends the loop and refuses the target.
        for (vt::ui::Control *p = c; p; p = qobject_cast<vt::ui::Control *>(p->parentControl()))
            if (isThemeObject(p)) {
                // When an ancestor is accepted, the target is rebuilt for it, since the old one
                // describes the inner control. The host's root form is preferred to the view's
                // window.
                if (p != c) {
                    auto *view = qobject_cast<QGraphicsView *>(target.widget.data());
                    QWidget *root = view ? view->window() : nullptr;
                    if (IActionHost *host = ActionHost(); host && host->RootForm())
                        root = host->RootForm();
                    target = CanvasTarget(root, view, p);
                }
                hint = nameOf(p);
                return true;
            }
        return false;
    }
    case RHitTarget::Kind::None:
    case RHitTarget::Kind::Widget: break;
    }
    return false;
}

void OnActionTargetDragLineSelected(const RHitTarget &selected)
{
    IActionHost *host = ActionHost();
    QObject *current = host ? host->CurrentObject() : nullptr;
    vt::scene::YObjectBase *from = vt::scene::GetYObjectBase(current);
    vt::scene::YObjectBase *to = vt::scene::GetYObjectBase(selected.object.data());
    // This branch returns even when no picker is available, so it does not fall through to Add
    // Command.
    if (!selected.isNone() && from && to) {
        if (TFrmSelectTriggerCmd *picker = TriggerPicker(true)) {
            picker->Init(from, to->GetCMDIntf());
            picker->show();
            picker->raise();
        }
        return;
    }
    // A target whose object is no theme object does nothing while a current object exists.
    if (selected.isNone() || !from)
        if (TFmAction *panel = ActionPanel())
            panel->sbtAddCmdClick();
}

} // namespace designer::actions
