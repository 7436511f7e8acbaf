// What the designer must see while its edit-mode loader reads, closes and
// saves a theme. The loader does not know the designer: the designer hands it
// an implementation of this interface, the runtime none. Every call comes on
// the user-interface thread, in reading order.
#pragma once

#include <QString>

class TSettingPage;
class TvtDataSource;

namespace vt::ui {
class Control;
}
namespace vt::scene {
class TvtPage;
class TvtWallpaperImage;
} // namespace vt::scene

// A node of the designer's theme tree, opaque to the loader: what it hands
// back for a page or an object it is given again for that one's children.
class IThemeDesignerNode
{
protected:
    ~IThemeDesignerNode() = default;
};

class IThemeDesignerHooks
{
public:
    virtual ~IThemeDesignerHooks() = default;

    // The theme closed (also at the start of each load): forget every node
    // of the old theme and empty the script editor.
    virtual void ThemeClosed() = 0;
    // The wallpaper picture of the theme about to be read.
    virtual void WallpaperReady(vt::scene::TvtWallpaperImage *wallpaper) = 0;
    // A layout document is about to be read (the first-page node is
    // forgotten).
    virtual void LayoutReading(const QString &layoutFile) = 0;
    // The text of the theme's script file, read before the script runs.
    virtual void ScriptRead(const QString &text) = 0;
    // Before the first data source of a layout.
    virtual void DataSourcesReading() = 0;
    // One data source, fully read.
    virtual void DataSourceRead(TvtDataSource *source) = 0;
    // One page, before its objects; its node (the parent node of its
    // objects), or null.
    virtual IThemeDesignerNode *PageRead(vt::scene::TvtPage *page) = 0;
    // Clone mode: a name not yet taken, made from the entry's type name.
    virtual QString UniqueObjectName(const QString &typeName) = 0;
    // One object, named and placed under its parent, before its children;
    // parentNode is the node handed back for its parent (null: the designer
    // finds it). Answers the object's node, the parent node of its children.
    virtual IThemeDesignerNode *ObjectRead(vt::ui::Control *control, IThemeDesignerNode *parentNode) = 0;
    // The setting pages of the layout (the program-wide list is filled).
    virtual void SettingPagesRead() = 0;
    // Saving: the script text to write to "script.lua"; false leaves the
    // file as it is (the editor was not changed).
    virtual bool ScriptToSave(QString *text) = 0;
};
