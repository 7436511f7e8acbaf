/*
 * Builds the designer's tree and data-source strip from the callbacks a loader makes while it
 * reads a theme. BeginTheme has to run before the other callbacks: it makes the theme and layout
 * nodes that later nodes hang under, and PageRead adds nothing without a layout node. PageRead and
 * ObjectRead return the node they made, which can come back as the parent of a later object. The
 * cached node pointers are plain pointers to items the tree owns, while links to theme objects are
 * weak. Script text goes to the form's editor in ScriptRead and comes back through ScriptToSave.
 */
#include "designer/tree/TreeBuilder.h"

#include "datasources/DataSource.h"
#include "designer/FrmQuillmark.h"
#include "designer/canvas/DesignCanvas.h"
#include "foundation/Lang.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/controls/VtViewPager.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QTreeWidget>

namespace designer {

namespace {

const char *const RootStyle = "tvobjRootItem";
const char *const ObjectStyle = "tvObjItemStyle1";

// A strip item that keeps its data source weakly.
class StripItem : public QListWidgetItem
{
public:
    // The strip methods below cast items to this class without a check, so nothing else may be put
    // into the strip.
    explicit StripItem(const QString &text) : QListWidgetItem(text, nullptr, QListWidgetItem::UserType + 1) {}
    // Turns null when the source is destroyed, so stripSource then gives null instead of a
    // dangling pointer.
    QPointer<QObject> source;
};

} // namespace

TTreeBuilder::TTreeBuilder(TFrmQuillmark &form) : m_form(form) {}

void TTreeBuilder::Clear()
{
    m_form.tvObj()->clear();
    // Clearing the tree deletes its items, so these pointers would dangle if they kept their
    // values.
    m_themeNode = m_windowNode = m_firstPageNode = m_dataSourcesNode = m_settingsNode = nullptr;
    m_form.lboxDS()->clear();
}

void TTreeBuilder::BeginTheme(const QString &themeName)
{
    m_themeNode = AddTreeItem(m_form.tvObj(), nullptr, Lang(QStringLiteral("Theme")) + QStringLiteral(" - ") + themeName,
                              QString::fromLatin1(KindTheme), &CurThemeInfo(), QString::fromLatin1(RootStyle), 1);
    m_themeNode->setExpanded(true);
    // The layout node starts without an object; WallpaperReady supplies it later.
    m_windowNode = AddTreeItem(m_form.tvObj(), m_themeNode, Lang(QStringLiteral("Layout")),
                               QString::fromLatin1(KindLayout), nullptr, QString::fromLatin1(RootStyle), 63);
}

TDesignTreeItem *TTreeBuilder::firstPageNode() const
{
    // Searches the present children instead of using m_firstPageNode, so the answer follows pages
    // moved or deleted since the load.
    for (int i = 0; m_windowNode && i < m_windowNode->childCount(); ++i)
        if (TDesignTreeItem *d = asDesignItem(m_windowNode->child(i)); d && d->kind == QLatin1String(KindPage))
            return d;
    return nullptr;
}

// ---- the data-source strip ---------------------------------------------------------

QObject *TTreeBuilder::stripSource(QListWidgetItem *item) const
{
    return item ? static_cast<StripItem *>(item)->source.data() : nullptr;
}

void TTreeBuilder::RemoveStripItem(QObject *source)
{
    QListWidget *strip = m_form.lboxDS();
    // Runs from the last row down because takeItem shifts the rows after the one taken. It also
    // hands the item over to the caller, hence the delete.
    for (int i = strip->count() - 1; i >= 0; --i)
        if (static_cast<StripItem *>(strip->item(i))->source == source)
            delete strip->takeItem(i);
}

void TTreeBuilder::SelectStripItem(QObject *source)
{
    QListWidget *strip = m_form.lboxDS();
    // Blocks the strip's signals, so that a selection made by code does not set off the handlers
    // meant for a user's choice.
    const QSignalBlocker quiet(strip);
    strip->clearSelection();
    if (source)
        for (int i = 0; i < strip->count(); ++i)
            if (static_cast<StripItem *>(strip->item(i))->source == source)
                strip->setCurrentRow(i);
}

void TTreeBuilder::RenameStripItem(QObject *source, const QString &name)
{
    QListWidget *strip = m_form.lboxDS();
    for (int i = 0; i < strip->count(); ++i)
        if (static_cast<StripItem *>(strip->item(i))->source == source)
            strip->item(i)->setText(name);
}

// ---- the loader's designer hooks -------------------------------------------------------

void TTreeBuilder::ThemeClosed()
{
    // The tree and the strip keep their items here; emptying them is left to Clear.
    m_firstPageNode = nullptr;
    m_form.se()->clear();
    m_form.scriptFuncList.clear();
}

void TTreeBuilder::WallpaperReady(vt::scene::TvtWallpaperImage *wallpaper)
{
    if (m_windowNode)
        m_windowNode->setObject(wallpaper);
}

void TTreeBuilder::LayoutReading(const QString &)
{
    // Lets the first PageRead of the coming layout set this pointer anew.
    m_firstPageNode = nullptr;
}

void TTreeBuilder::ScriptRead(const QString &text)
{
    m_form.se()->setText(text);
    m_form.UpdateScriptFuncList();
}

void TTreeBuilder::DataSourcesReading()
{
    m_dataSourcesNode = AddTreeItem(m_form.tvObj(), m_themeNode, Lang(QStringLiteral("Data Sources")),
                                    QString::fromLatin1(KindDataSources), nullptr, QString::fromLatin1(RootStyle), 55);
    m_dataSourcesNode->setExpanded(true);
}

void TTreeBuilder::hookObject(QObject *obj)
{
    vt::scene::YObjectBase *yo = vt::scene::GetYObjectBase(obj);
    if (!yo)
        return;
    // The handler is stored in the object and may outlive the form, so it holds the form weakly;
    // once the form is gone, a click does nothing.
    QPointer<TFrmQuillmark> form(&m_form);
    yo->OnEditModeMouseDown = [form](QObject *sender, vt::ui::MouseButton button, int, QPointF) {
        if (form)
            form->YConOnEditModeMouseDown(sender, int(button));
    };
}

void TTreeBuilder::DataSourceRead(TvtDataSource *source)
{
    if (!source)
        return;
    // A source may arrive when no group node exists yet, so the group is made on demand.
    if (!m_dataSourcesNode)
        DataSourcesReading();
    AddTreeItem(m_form.tvObj(), m_dataSourcesNode, source->objectName(), QString::fromLatin1(KindDataSource), source,
                QString::fromLatin1(RootStyle), -1);
    auto *item = new StripItem(source->objectName());
    item->setIcon(KindIcon(vt::scene::KindRegistry::TypeNameOf(source)));
    item->source = source;
    m_form.lboxDS()->addItem(item);
    hookObject(source);
}

IThemeDesignerNode *TTreeBuilder::PageRead(vt::scene::TvtPage *page)
{
    if (!page || !m_windowNode)
        return nullptr;
    // Just the node's text is translated; the page keeps its name. For "page3" the first four
    // letters are cut and the "3" is put after the translated word.
    QString text = page->name();
    if (text.trimmed().startsWith(QLatin1String("page"), Qt::CaseInsensitive))
        text = Lang(QStringLiteral("Page")) + text.trimmed().mid(4);
    TDesignTreeItem *node = AddTreeItem(m_form.tvObj(), m_windowNode, text, QString::fromLatin1(KindPage), page,
                                        QString::fromLatin1(RootStyle), 30);
    node->tag = 7002;
    node->setExpanded(true);
    if (!m_firstPageNode)
        m_firstPageNode = node;
    return node;
}

QString TTreeBuilder::UniqueObjectName(const QString &typeName)
{
    // Named after the kind as registered ("Image1"), whatever the spelling
    // of the entry.
    const QString canonical = vt::scene::KindRegistry::CanonicalName(typeName);
    // A type name without a canonical form in the registry is used as it was given.
    return GetUnqNameByTree(m_form.tvObj(), canonical.isEmpty() ? typeName : canonical, 1);
}

TDesignTreeItem *TTreeBuilder::parentNodeFor(vt::ui::Control *control) const
{
    // The nearest ancestor with a node (a 3D layer's content has none: its
    // layer has), else the layout node.
    for (vt::ui::Control *p = control->parentControl(); p; p = p->parentControl()) {
        // Controls from the design root upwards are not looked up, so an object placed straight on
        // the canvas ends up under the layout node.
        if (p == m_form.canvas()->layDesignRoot())
            break;
        if (TDesignTreeItem *n = m_form.nodeOf(p))
            return n;
    }
    return m_windowNode;
}

IThemeDesignerNode *TTreeBuilder::ObjectRead(vt::ui::Control *control, IThemeDesignerNode *parentNode)
{
    if (!control)
        return nullptr;
    // The loader hands over the node it was given for the parent; an object
    // made on its own (added, cloned) finds it.
    TDesignTreeItem *parent = parentNode ? static_cast<TDesignTreeItem *>(parentNode) : parentNodeFor(control);
    // Children are read from the back-most to the front-most; the first
    // node among siblings is the front-most object.
    TDesignTreeItem *node = AddTreeItem(m_form.tvObj(), parent, control->name(), QString::fromLatin1(KindObject), control,
                                        QString::fromLatin1(ObjectStyle), -1, 0);
    // AddTreeItem leaves the box checked, so a hidden object needs its state set here.
    node->setCheckState(0, control->isControlVisible() ? Qt::Checked : Qt::Unchecked);
    hookObject(control);
    return node;
}

void TTreeBuilder::SettingPagesRead()
{
    // The group node is made even when the list of setting pages is empty.
    m_settingsNode = AddTreeItem(m_form.tvObj(), m_themeNode, Lang(QStringLiteral("Settings")),
                                 QString::fromLatin1(KindSettings), nullptr, QString::fromLatin1(RootStyle), 65);
    m_settingsNode->setExpanded(true);
    for (const auto &page : SettingPageList()) {
        TDesignTreeItem *node = AddTreeItem(m_form.tvObj(), m_settingsNode, page->Caption.trimmed(),
                                            QString::fromLatin1(KindSettingPage), page.get(),
                                            QString::fromLatin1(RootStyle), 66);
        node->setExpanded(true);
    }
}

bool TTreeBuilder::ScriptToSave(QString *text)
{
    // An unchanged script stays as it is on disk, byte for byte; a changed
    // one is written even when emptied.
    const bool exists = QFileInfo::exists(CurThemeFile(QStringLiteral("script.lua")));
    // Unmodified text is saved just when script.lua is missing and the text is not blank. When
    // false is returned, *text is left untouched.
    if (m_form.se()->isModified() || (!exists && !m_form.se()->text().trimmed().isEmpty())) {
        *text = m_form.se()->text();
        return true;
    }
    return false;
}

} // namespace designer
