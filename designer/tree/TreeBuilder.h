// The theme tree and the data-source strip as the loader reads a theme: the
// loader's designer hooks, implemented for the main form. It makes the root
// nodes of each load, a node per page, object, data source and setting page
// and a strip item per data source, and hands the script text to the form's
// script editor.
#pragma once

#include "designer/tree/DesignTree.h"
#include "themes/DesignerHooks.h"

#include <QString>

class QListWidgetItem;
class QObject;

namespace designer {

class TFrmQuillmark;

class TTreeBuilder : public IThemeDesignerHooks
{
public:
    explicit TTreeBuilder(TFrmQuillmark &form);

    // Empties the tree and the strip; no node is left.
    void Clear();
    // The theme's root node and its "Layout" node, before a load.
    void BeginTheme(const QString &themeName);

    TDesignTreeItem *themeNode() const { return m_themeNode; }
    TDesignTreeItem *windowNode() const { return m_windowNode; }
    TDesignTreeItem *dataSourcesNode() const { return m_dataSourcesNode; }
    TDesignTreeItem *settingsNode() const { return m_settingsNode; }
    // The first page's node (the first page node under the layout node).
    TDesignTreeItem *firstPageNode() const;

    // ---- the data-source strip ---------------------------------------------
    QObject *stripSource(QListWidgetItem *item) const;
    void RemoveStripItem(QObject *source);
    // The source's item becomes the strip's one selected item (null: none).
    void SelectStripItem(QObject *source);
    void RenameStripItem(QObject *source, const QString &name);

    // ---- IThemeDesignerHooks -------------------------------------------------
    void ThemeClosed() override;
    void WallpaperReady(vt::scene::TvtWallpaperImage *wallpaper) override;
    void LayoutReading(const QString &layoutFile) override;
    void ScriptRead(const QString &text) override;
    void DataSourcesReading() override;
    void DataSourceRead(TvtDataSource *source) override;
    IThemeDesignerNode *PageRead(vt::scene::TvtPage *page) override;
    QString UniqueObjectName(const QString &typeName) override;
    IThemeDesignerNode *ObjectRead(vt::ui::Control *control, IThemeDesignerNode *parentNode) override;
    void SettingPagesRead() override;
    bool ScriptToSave(QString *text) override;

private:
    TDesignTreeItem *parentNodeFor(vt::ui::Control *control) const;
    void hookObject(QObject *obj);

    TFrmQuillmark &m_form;
    TDesignTreeItem *m_themeNode = nullptr;
    TDesignTreeItem *m_windowNode = nullptr;
    TDesignTreeItem *m_firstPageNode = nullptr;
    TDesignTreeItem *m_dataSourcesNode = nullptr;
    TDesignTreeItem *m_settingsNode = nullptr;
};

} // namespace designer
