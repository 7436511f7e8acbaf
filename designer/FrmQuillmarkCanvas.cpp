// How the main form joins its tree, canvas, selection frame, component box,
// ratio box and data-source strip.
#include "designer/FrmQuillmark.h"

#include "designer/DesignDocument.h"
#include "designer/tree/DesignTree.h"
#include "designer/PanelHost.h"
#include "designer/pickers/DragLine.h"
#include "designer/pickers/DragLineTargets.h"
#include "designer/canvas/ComponentBox.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/RatioBar.h"
#include "designer/canvas/Selection.h"
#include "designer/frames/Bindings.h"
#include "designer/frames/Propertys.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/controls/VtControls.h"
#include "scene/kinds/WallpaperAttr.h"
#include "scene/controls/VtViewPager.h"
#include "scene/controls/VtImage.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeLoader.h"
#include "platform/os/Chooser.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTreeWidget>

namespace designer {

// Needs the canvas, the centre tabs, the strip and both component lists to exist, since it uses
// them without a check. The selection and ratio controllers are made first because the callbacks
// below reach them. The application-wide event filter goes in last, when everything eventFilter
// touches is in place.
void TFrmQuillmark::buildCanvasParts()
{
    m_selection = new TSelectionController(m_canvas, this);
    m_ratio = new TRatioController(*this, m_canvas);
    m_tcCenter->setCornerWidget(m_canvas->tbarZoom(), Qt::BottomRightCorner);
    m_canvas->setGridShown(IsShowBgGrid);

    // The callbacks hold the form through a QPointer, which turns null when the form is destroyed,
    // so a late call from the selection or the canvas does nothing.
    QPointer<TFrmQuillmark> self(this);
    m_selection->onActivePage = [self](vt::scene::TvtPage *page) {
        if (self && self->FThemeLoader)
            self->FThemeLoader->SetActivePage(page);
    };
    // The property panel is made only after the first theme has been drawn, so until then a change
    // made with the frame has no bindings to notify.
    m_selection->notifyBindings = [self](QObject *obj, const QString &member) {
        if (self && self->m_propertyPanel && self->m_propertyPanel->PropBD)
            self->m_propertyPanel->PropBD->Notify(obj, member);
    };
    m_selection->onPressed = [self](QObject *obj) {
        if (!self)
            return;
        // Focus is taken away before the current object changes, so an editor that commits its
        // text on losing focus does so while its own object is still current.
        if (QWidget *f = self->focusWidget())
            f->clearFocus();
        self->m_canvas->view()->setFocus();
        // Pressing the object that is already current changes nothing, unless a command is current
        // too: then the press leads back from the command to the object.
        if (self->m_doc->NowYObj() != obj || self->m_doc->NowCommand())
            self->m_doc->SetNowYObj(obj);
    };
    m_selection->onHidden = [self] {
        if (self)
            self->m_lboxDS->clearSelection();
    };
    m_selection->onDoubleClick = [self](QObject *obj) {
        if (self)
            self->selectionObjDblClick(obj);
    };
    // The frame lies over its object: a right press on it is one on the
    // object.
    m_selection->onRightPress = [self](QObject *obj) {
        if (!self)
            return;
        // Must come before the menu: its actions pass only the form and no object, so they have to
        // find the pressed object current.
        self->SetNowYObj(obj);
        vt::ui::Scene::popupMenu(self->m_pmObj);
    };
    // The target dot pulls the drag line from where it shows on the canvas.
    m_dotAnchor = new QWidget(m_canvas->view()->viewport());
    // Only the geometry of this widget counts. The dot is a scene item, while StartDragLine wants
    // a widget to start from, so a hidden one that takes no mouse events stands at the dot's
    // place.
    m_dotAnchor->setObjectName(QStringLiteral("rcTargetDotAnchor"));
    m_dotAnchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dotAnchor->hide();
    m_selection->onDotPressed = [self](QObject *obj) {
        if (!self || !vt::scene::GetYObjectBase(obj))
            return;
        TTargetDot *dot = self->m_selection->targetDot();
        // The dot's corners go from item to scene to viewport coordinates, so zoom and scrolling
        // are included. In a view scaled to 0.5, a dot 12 scene units wide gives a rectangle about
        // 6 pixels wide. It is worked out at each press because either may have changed since the
        // last one.
        const QRect seen =
            self->m_canvas->view()->mapFromScene(dot->mapToScene(QRectF(QPointF(0, 0), dot->size()))).boundingRect();
        self->m_dotAnchor->setGeometry(seen);
        actions::StartDragLine(self, self->m_dotAnchor, self->m_canvas->zoomFactor(),
                               actions::OnActionTargetDragLineSelected, actions::OnActionTargetDragValid);
    };
    m_selection->onDotMoved = [](QPoint at) { actions::UpdateDragLine(at); };
    m_selection->onDotReleased = [] { actions::EndDragLine(); };

    // The frame has to be laid out again after a zoom to stay on its object.
    m_canvas->onZoomed = [self] {
        if (self && self->m_selection)
            self->m_selection->UpdateSelectObj();
    };
    m_canvas->onEmptyPress = [self] {
        if (!self)
            return;
        self->SetNowYObj(nullptr);
    };
    // Accepts a component from either box; DropOnCanvas tells them apart later. The box and type
    // read here are thrown away.
    m_canvas->canDrop = [](const QMimeData *data) {
        QString box, type;
        return ReadComponentMime(data, &box, &type);
    };
    m_canvas->onDrop = [self](const QMimeData *data, QPoint at) {
        if (self)
            self->DropOnCanvas(data, at);
    };
    m_canvas->onOptions = [self] {
        if (self)
            self->ShowOptions();
    };
    m_canvas->onGridSwitched = [self](bool on) {
        // The flag and the stored setting change even when no theme is loaded. The wallpaper's
        // grid brush is switched only if there is a wallpaper.
        IsShowBgGrid = on;
        WriteSettingBool(QString::fromLatin1(RootSection), QStringLiteral("IsShowBgGrid"), on, true);
        if (self && self->FThemeLoader)
            if (vt::scene::TvtWallpaperImage *wp = self->FThemeLoader->wallpaper())
                wp->Grid()->setKind(on ? vt::ui::BrushKind::Solid : vt::ui::BrushKind::None);
    };

    InitComponentBox(m_lboxControl, m_lboxDataSource);
    // A double-click gives no place on the canvas, so the control is added at 0, 0, by the same
    // AddNewObj that a drop calls with its own point.
    connect(m_lboxControl, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        AddNewObj(*this, item->data(Qt::UserRole).toString(), 0, 0);
    });
    connect(m_lboxDataSource, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        AddNewDS(*this, item->data(Qt::UserRole).toString());
    });

    // The object menu of the canvas and the strip's menu.
    m_pmObj = new QMenu(this);
    m_pmObj->setObjectName(QStringLiteral("pmObj"));
    m_pmObj->addAction(Lang(QStringLiteral("Bring to front")), this, [this] { tree::BringToFront(*this, true); });
    m_pmObj->addAction(Lang(QStringLiteral("Send to back")), this, [this] { tree::BringToFront(*this, false); });
    m_pmObj->addSeparator();
    m_pmObj->addAction(Lang(QStringLiteral("Delete")), this, [this] { tree::Delete(*this); });
    m_pmObj->addAction(Lang(QStringLiteral("Clone")), this, [this] { tree::Clone(*this); });
    m_pmDs = new QMenu(this);
    m_pmDs->setObjectName(QStringLiteral("pmDs"));
    m_pmDs->addAction(Lang(QStringLiteral("Delete")), this, [this] { tree::Delete(*this); });

    m_lboxDS->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click on a strip item goes through SelectDataSource, so the tree node becomes selected
    // along with the item.
    connect(m_lboxDS, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (QObject *ds = stripSource(item))
            SelectDataSource(ds);
    });
    connect(m_lboxDS, &QListWidget::customContextMenuRequested, this, [this](QPoint at) {
        // Over the empty part of the strip itemAt gives null, so stripSource has to accept a null
        // item. No menu opens when it finds no source.
        QListWidgetItem *item = m_lboxDS->itemAt(at);
        if (QObject *ds = stripSource(item)) {
            // Selected before the menu opens, because the Delete action names no source and works
            // from the form's state.
            SelectDataSource(ds);
            m_pmDs->popup(m_lboxDS->viewport()->mapToGlobal(at));
        }
    });
    // Data sources dragged from the component box land on the strip too.
    m_lboxDS->setAcceptDrops(true);
    // Drag events of a list arrive at its viewport, not at the list itself. So the viewport has to
    // accept drops and carry the filter, which then sees them before the list's own drag handling.
    m_lboxDS->viewport()->setAcceptDrops(true);
    m_lboxDS->viewport()->installEventFilter(this);

    // Arrow keys reach the selected object wherever the focus is, except
    // in a control that uses them itself.
    qApp->installEventFilter(this);
}

// The box named in the data decides what is made. The drop point matters for controls only; a data
// source is added without a position.
void TFrmQuillmark::DropOnCanvas(const QMimeData *data, QPoint viewPos)
{
    QString box, type;
    if (!ReadComponentMime(data, &box, &type))
        return;
    if (box == QLatin1String(ComponentControlBox)) {
        const QPointF at = m_canvas->ViewPointToDesign(viewPos);
        // The conversion to int cuts toward zero: a design point of 12.9, 7.2 places the object at
        // 12, 7.
        AddNewObj(*this, type, int(at.x()), int(at.y()));
    } else if (box == QLatin1String(ComponentDataSourceBox)) {
        AddNewDS(*this, type);
    }
}

// Objects that are not controls, and null, are ignored. For a control the property panel is shown
// again at the end, even when a dialog was cancelled or its type has no dialog.
void TFrmQuillmark::selectionObjDblClick(QObject *obj)
{
    auto *c = qobject_cast<vt::ui::Control *>(obj);
    if (!c)
        return;
    const QString type = vt::scene::KindRegistry::TypeNameOf(c);
    if (type == QLatin1String("Image") || type == QLatin1String("AnimateImage") || type == QLatin1String("GIF")) {
        // The path is that of the copy inside the theme. It is empty after Cancel or a failed
        // copy, and the object then keeps its picture.
        const QString file = m_panelHost->ImportPicture(this);
        if (!file.isEmpty()) {
            vt::ui::SetPropertyByPath(c, u"Src", file);
            // The picture takes the file's size once.
            const bool autoSize = vt::ui::PropertyByPath(c, u"AutoSize", false).toBool();
            if (!autoSize) {
                // AutoSize goes on just long enough to take the size. Events are processed in
                // between so that sizing work waiting in the queue runs before it is off again. An
                // object that already had AutoSize on skips this and keeps it on.
                vt::ui::SetPropertyByPath(c, u"AutoSize", true);
                QApplication::processEvents();
                vt::ui::SetPropertyByPath(c, u"AutoSize", false);
            }
            if (type == QLatin1String("Image"))
                m_selection->UpdateSelectObj();
        }
    } else if (type == QLatin1String("Text")) {
        const QString current = vt::ui::PropertyByPath(c, u"Text", QString()).toString();
        QString answer = current;
        // The box starts with the present text and the answer comes back in the same variable.
        // Cancel, or OK with the text unchanged, writes nothing to the object.
        const bool ok = ChooseText(this, Lang(QStringLiteral("Vantora")), Lang(QStringLiteral("Input Text")), answer);
        if (ok && answer != current)
            vt::ui::SetPropertyByPath(c, u"Text", answer);
    }
    InitProp(c);
}

// The tests run from the sure cases to the general one. A line edit in the right panel stops at
// the panel loop with false. A push button elsewhere in this window passes every test and gives
// true, while a combo box in the same place gives false.
bool TFrmQuillmark::NudgesWithFocus(const QWidget *focus) const
{
    // Nothing focused, or the canvas: the arrows are the object's.
    if (!focus || focus == this || m_canvas->isAncestorOf(focus))
        return true;
    // Keys typed in a dialog or another window belong to that window.
    if (focus->window() != this)
        return false;
    // Every panel beside the canvas edits something with its keys.
    for (const QWidget *editing : {static_cast<const QWidget *>(m_pnlRight), static_cast<const QWidget *>(m_epdAction),
                                   static_cast<const QWidget *>(m_tabScript), static_cast<const QWidget *>(m_layLeft)})
        if (editing && (editing == focus || editing->isAncestorOf(focus)))
            return false;
    // Anything else that takes typed keys is an edit control too.
    return !(focus->testAttribute(Qt::WA_InputMethodEnabled) || focus->inherits("QAbstractSpinBox")
             || focus->inherits("QComboBox") || focus->inherits("QAbstractItemView")
             || focus->inherits("QAbstractSlider"));
}

bool TFrmQuillmark::eventFilter(QObject *watched, QEvent *event)
{
    // The form filters both the application and this viewport, so one event can come here twice.
    // Drag and drop events return true on the first pass, which ends their delivery, so a drop
    // adds its data source once.
    if (watched == m_lboxDS->viewport()) {
        // Only data sources of the component box are dropped on the strip.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so this one cast serves both event
            // types.
            auto *d = static_cast<QDragMoveEvent *>(event);
            QString box, type;
            if (ReadComponentMime(d->mimeData(), &box, &type) && box == QLatin1String(ComponentDataSourceBox)) {
                // A copy leaves the item with its source; after a move, a Qt item view would
                // remove the dragged item from its list.
                d->setDropAction(Qt::CopyAction);
                d->accept();
            } else {
                d->ignore();
            }
            // True for refused drags as well, otherwise the list's own drag code would decide
            // about them.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *d = static_cast<QDropEvent *>(event);
            QString box, type;
            if (ReadComponentMime(d->mimeData(), &box, &type) && box == QLatin1String(ComponentDataSourceBox)) {
                d->setDropAction(Qt::CopyAction);
                d->accept();
                AddNewDS(*this, type);
            }
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && m_selection && !m_closed) {
        // Seen once, on its way to the focused control (or to this window
        // when nothing has the focus).
        QWidget *focus = QApplication::focusWidget();
        // A key press that nobody accepts travels from the focused widget up through its parents,
        // and the application filter sees it at each of them. Only the first counts, so one press
        // moves the object one step.
        const bool first = focus ? watched == focus : watched == this;
        if (first && NudgesWithFocus(focus)) {
            auto *k = static_cast<QKeyEvent *>(event);
            // Taken when it moved the object: the canvas would scroll
            // otherwise, and it has no scroll bars to scroll back.
            if (m_selection->Nudge(k->key(), k->modifiers()))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace designer
