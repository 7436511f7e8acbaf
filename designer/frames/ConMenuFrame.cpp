/*
 * Edits the shown object's context menu, switching between a list of its items and a panel of rows
 * bound to one item. Changes to an existing item reach it directly through the bindings, so a
 * snapshot taken when the edit opens lets Cancel put the values back. Adding and deleting instead
 * go through rewriteMenu, which saves the menu to JSON, alters that and loads it again. The list
 * rows hold pointers to items, so each rewrite is followed by fillList. m_editing marks an open
 * edit and blocks Add, Edit and Delete until Done or Cancel clears it.
 */
#include "designer/frames/ConMenuFrame.h"

#include "platform/json/JsonNode.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/YControlBase.h"
#include "themes/ThemeLoader.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace vt::frames {

namespace {

// The role under which a list row keeps the pointer to its menu item; itemOf reads it back.
constexpr int ItemRole = Qt::UserRole + 1;

// The object's menu read again from its items as they are saved, with one
// item appended or the item at an index left out: the object keeps its
// items in the order of its "menu" member.
void rewriteMenu(scene::YControlBase *ycon, const scene::TYMenuItem *append, int removeIndex)
{
    JsonNode holder(JsonNode::Kind::Object);
    ycon->SaveMenuItems(&holder);
    JsonNode *menu = holder.find(QStringLiteral("menu"));
    // When saving wrote no "menu" member, an empty one is made, so that the first item can be
    // appended.
    if (!menu)
        menu = holder.addObject(QStringLiteral("menu"));
    // An index of -1, as Done passes, removes nothing.
    if (removeIndex >= 0 && removeIndex < menu->count())
        menu->removeAt(removeIndex);
    if (append)
        append->SaveAttr(menu->addObject(append->Text));
    ycon->LoadMenuItems(menu);
}

// The empty first entry lets the user choose no action at all; it is the only entry when there is
// no host or theme loader.
QStringList actionNames(TFmBindBase &frame, QObject *)
{
    QStringList out{QString()};
    if (TThemeLoader *l = frame.Host ? frame.Host->ThemeLoader() : nullptr)
        for (const auto &a : l->actions())
            if (a)
                out << a->name;
    return out;
}

// Static, because the builder's built rows point back to these entries, for instance when
// RefreshLang reads their labels. The button's handler casts the frame to TFmConMenu, so the table
// suits this frame only.
const TFrameRows &menuItemRows()
{
    static const TFrameRows rows = {
        {.label = "Title", .widget = TRowWidget::Edit, .path = "Text", .source = TRowSource::Object},
        {.label = "IsChecked", .widget = TRowWidget::Switch, .path = "IsChecked", .source = TRowSource::Object},
        {.label = "Enabled", .widget = TRowWidget::Switch, .path = "Enabled", .source = TRowSource::Object},
        {.label = "OnClick", .widget = TRowWidget::EditList, .path = "OnClick", .source = TRowSource::Object,
         .itemsFor = actionNames},
        // Goes to the action, or makes one, then keeps the item as Done does.
        {.label = "Go to action", .widget = TRowWidget::Button,
         .handler = [](TFmBindBase &frame, QWidget *) { static_cast<TFmConMenu &>(frame).btGoClick(); },
         .name = "sbtgo", .sameLine = true},
    };
    return rows;
}

QToolButton *toolButton(const QString &text, QWidget *into)
{
    auto *b = new QToolButton;
    b->setText(text);
    // The object name keeps the untranslated text: RefreshLang looks the translation up by it,
    // however often the language changes.
    b->setObjectName(text);
    into->layout()->addWidget(b);
    return b;
}

} // namespace

TFmConMenu::TFmConMenu(QWidget *parent)
    : TFmYConBase(parent), lbMenu(new QListWidget), lbHint(new QLabel), m_toolbar(new QWidget), m_confirm(new QWidget)
{
    setObjectName(QStringLiteral("TFmConMenu"));
    new QHBoxLayout(m_toolbar);
    m_toolbar->layout()->setContentsMargins(0, 0, 0, 0);
    btAdd = toolButton(QStringLiteral("Add"), m_toolbar);
    btEdit = toolButton(QStringLiteral("Edit"), m_toolbar);
    btDelete = toolButton(QStringLiteral("Delete"), m_toolbar);
    new QHBoxLayout(m_confirm);
    m_confirm->layout()->setContentsMargins(0, 0, 0, 0);
    btDone = toolButton(QStringLiteral("Done"), m_confirm);
    btCancel = toolButton(QStringLiteral("Cancel"), m_confirm);
    lbMenu->setObjectName(QStringLiteral("lbMenu"));
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setStyleSheet(QStringLiteral("color: #FF6347;"));
    lbHint->setWordWrap(true);
    lbMenu->setMinimumHeight(100);
    // Both button bars, the list and the rows stay in the form together; showEditor decides which
    // of them are seen.
    FormLayout()->addRow(m_toolbar);
    FormLayout()->addRow(m_confirm);
    FormLayout()->addRow(lbMenu);
    m_builder.Build(*this, menuItemRows());
    FormLayout()->addRow(lbHint);
    connect(btAdd, &QToolButton::clicked, this, &TFmConMenu::btAddClick);
    connect(btEdit, &QToolButton::clicked, this, &TFmConMenu::btEditClick);
    connect(btDelete, &QToolButton::clicked, this, &TFmConMenu::btDeleteClick);
    connect(btDone, &QToolButton::clicked, this, &TFmConMenu::btDoneClick);
    connect(btCancel, &QToolButton::clicked, this, &TFmConMenu::btCancelClick);
    connect(lbMenu, &QListWidget::itemDoubleClicked, this, [this] { btEditClick(); });
    // itemChanged fires for any change to a row, text included, and leads to a deletion. Code that
    // writes rows must therefore block the list's signals, as showRow and fillList do.
    connect(lbMenu, &QListWidget::itemChanged, this, &TFmConMenu::rowToggled);
    showEditor(false);
}

TFmConMenu::~TFmConMenu()
{
    // The bindings go first, so none is left pointing at the item deleted next.
    m_builder.Unbind();
    if (m_editingIsNew)
        delete m_editing; // a new item never added to a menu
}

bool TFmConMenu::CanVisible(const RShownObj &aObj)
{
    ycon = scene::GetYControlBase(aObj.obj());
    return ycon != nullptr;
}

scene::TYMenuItem *TFmConMenu::itemOf(const QListWidgetItem *row)
{
    return row ? qobject_cast<scene::TYMenuItem *>(row->data(ItemRole).value<QObject *>()) : nullptr;
}

void TFmConMenu::UpdateDataCon(ui::Control *aCon)
{
    TFmYConBase::UpdateDataCon(aCon);
    ycon = scene::GetYControlBase(aCon);
    // another object: an edit left open is dropped as Cancel would
    if (m_editing)
        btCancelClick();
    fillList();
}

void TFmConMenu::RefreshLang()
{
    TFmYConBase::RefreshLang();
    SetCaption(Lang(QStringLiteral("Popup menu")));
    m_builder.RefreshLang(*this);
    for (QToolButton *b : {btAdd, btEdit, btDelete, btDone, btCancel}) {
        b->setText(Lang(b->objectName()));
        b->setAccessibleName(b->text());
    }
    lbMenu->setAccessibleName(Lang(QStringLiteral("Popup menu")));
    // The rows' controls are named after their labels for assistive tools.
    for (const TRowBuilder::Built &b : m_builder.Rows())
        b.control->setAccessibleName(Lang(b.row->label));
}

// The box is drawn checked whatever the item's IsChecked says: here it is the switch that deletes
// the item, not a view of that property. The action name, if there is one, goes on a second line.
void TFmConMenu::showRow(QListWidgetItem *row, const scene::TYMenuItem *item)
{
    const QSignalBlocker block(lbMenu);
    row->setText(item->OnClick.isEmpty() ? item->Text : item->Text + QLatin1Char('\n') + item->OnClick);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Checked);
    row->setSizeHint(QSize(0, 50));
}

void TFmConMenu::fillList()
{
    // showRow blocks the same list again inside the loop; a QSignalBlocker restores the state it
    // found, so the list stays blocked until this one ends.
    const QSignalBlocker block(lbMenu);
    lbMenu->clear();
    showEditor(false);
    if (!ycon)
        return;
    for (scene::TYMenuItem *item : ycon->miList()) {
        auto *row = new QListWidgetItem(lbMenu);
        row->setData(ItemRole, QVariant::fromValue<QObject *>(item));
        showRow(row, item);
    }
    if (lbMenu->count() > 0)
        lbMenu->setCurrentRow(0);
}

// Swaps list and edit panel, and drops an old hint either way. A row is hidden through its label
// and the parent widget of its field.
void TFmConMenu::showEditor(bool on)
{
    lbHint->clear();
    lbHint->setVisible(false);
    lbMenu->setVisible(!on);
    m_toolbar->setVisible(!on);
    m_confirm->setVisible(on);
    for (const TRowBuilder::Built &b : m_builder.Rows()) {
        if (b.label)
            b.label->setVisible(on);
        if (b.field->parentWidget())
            b.field->parentWidget()->setVisible(on);
    }
}

void TFmConMenu::editItem(scene::TYMenuItem *item, bool isNew)
{
    m_editing = item;
    m_editingIsNew = isNew;
    // Taken before binding, since from then on the rows write straight into the item.
    m_saved = {item->Text, item->IsChecked, item->Enabled, item->OnClick};
    const bool wasIniting = IsIniting();
    // Handlers that test IsIniting ignore what binding does to the widgets. The former state is
    // put back rather than false, in case the frame was already initialising.
    SetIniting(true);
    m_builder.Unbind();
    m_builder.Bind(*this, nullptr, nullptr, nullptr, item);
    SetIniting(wasIniting);
    showEditor(true);
    if (auto *title = RowControl<QLineEdit>(*this, "Title"))
        title->setFocus();
}

void TFmConMenu::btAddClick()
{
    if (IsIniting() || !ycon || m_editing)
        return;
    // The item is not in the menu yet: Done copies it there, Cancel deletes it.
    auto *item = new scene::TYMenuItem(ycon->yOwner());
    item->Text = Lang(QStringLiteral("New Menu"));
    editItem(item, true);
}

void TFmConMenu::btEditClick()
{
    if (IsIniting() || !ycon || m_editing)
        return;
    if (scene::TYMenuItem *item = itemOf(lbMenu->currentItem()))
        editItem(item, false);
}

bool TFmConMenu::titleIsMissing()
{
    // The menu keeps its items under their titles: an item without one
    // would be dropped when the theme is saved.
    if (!m_editing || !m_editing->Text.trimmed().isEmpty())
        return false;
    lbHint->setText(Lang(QStringLiteral("A menu item needs a title.")));
    lbHint->setVisible(true);
    if (auto *title = RowControl<QLineEdit>(*this, "Title"))
        title->setFocus();
    return true;
}

// The title is checked before the host is asked, because the proposed action name is built from
// it: "Open File" gives "Open_FileOnClick".
void TFmConMenu::btGoClick()
{
    if (!m_editing || !ycon || titleIsMissing())
        return;
    auto *box = RowControl<QComboBox>(*this, "OnClick");
    if (Host && box) {
        QString objName = m_editing->Text;
        objName.replace(QLatin1Char(' '), QLatin1Char('_'));
        Host->GoToEventAction(box->currentText(), m_editing->OnClick, objName + QStringLiteral("OnClick"),
                              [box](const QString &name) {
                                  if (box->currentText() != name)
                                      box->setCurrentText(name);
                              });
    }
    btDoneClick();
}

void TFmConMenu::btDoneClick()
{
    if (!m_editing || titleIsMissing())
        return;
    // Clearing m_editing first ends the edit for every method that tests it, before the list is
    // rebuilt and its current row moves.
    scene::TYMenuItem *item = std::exchange(m_editing, nullptr);
    m_builder.Unbind();
    if (m_editingIsNew) {
        m_editingIsNew = false;
        if (ycon) {
            rewriteMenu(ycon, item, -1);
            fillList();
            // The new item was appended, so its row is the last.
            lbMenu->setCurrentRow(lbMenu->count() - 1);
        }
        delete item; // the menu holds its own copy now
    } else {
        // An existing item already has its new values from the bindings; only the text of its row
        // is behind.
        for (int i = 0; i < lbMenu->count(); ++i)
            if (itemOf(lbMenu->item(i)) == item)
                showRow(lbMenu->item(i), item);
    }
    showEditor(false);
}

void TFmConMenu::btCancelClick()
{
    if (!m_editing)
        return;
    scene::TYMenuItem *item = std::exchange(m_editing, nullptr);
    m_builder.Unbind();
    if (m_editingIsNew) {
        m_editingIsNew = false;
        delete item;
    } else {
        // The list row needs no refresh: its text was not touched during the edit and still
        // matches these values.
        item->Text = m_saved.text;
        item->IsChecked = m_saved.isChecked;
        item->Enabled = m_saved.enabled;
        item->OnClick = m_saved.onClick;
    }
    showEditor(false);
}

void TFmConMenu::btDeleteClick()
{
    if (IsIniting() || !ycon || m_editing)
        return;
    // With no current row itemOf gives null, which is not found, and the index is -1.
    const int index = ycon->miList().indexOf(itemOf(lbMenu->currentItem()));
    if (index < 0)
        return;
    rewriteMenu(ycon, nullptr, index);
    fillList();
    // The row that moved up is selected, or the new last one: deleting index 2 of three rows gives
    // min(2, 1) = 1. An emptied list gives -1, no selection.
    lbMenu->setCurrentRow(std::min(index, lbMenu->count() - 1));
}

void TFmConMenu::rowToggled(QListWidgetItem *row)
{
    if (IsIniting() || !ycon || !row)
        return;
    QPointer<QObject> shown = Obj;
    QPointer<scene::TYMenuItem> item = itemOf(row);
    // The delay lets the list finish delivering its signal; rebuilding it at once would delete the
    // row still being reported. The item is held by a QPointer and its index looked up only when
    // the timer fires, since the menu may have changed meanwhile. A destroyed frame cancels the
    // call.
    QTimer::singleShot(DeleteDelayMs, this, [this, shown, item] {
        if (!item || !ycon || Obj != shown || !shown)
            return; // another object is shown now: nothing is done
        const int index = ycon->miList().indexOf(item.data());
        if (index < 0)
            return;
        rewriteMenu(ycon, nullptr, index);
        fillList();
    });
}

} // namespace vt::frames
