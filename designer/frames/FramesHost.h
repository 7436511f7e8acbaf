// What the property frames need from the designer shell, which implements
// it (tests use a fake). The frames never include the shell's headers: the
// shell links the frames, not the other way round.
#pragma once

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class QLineEdit;
class QPlainTextEdit;
class TThemeLoader;

namespace vt::frames {

class TColorButton;
class TFmPropBase;

class IFramesHost
{
public:
    virtual ~IFramesHost() = default;

    // The edit-mode theme loader, or null while no theme is loaded.
    virtual TThemeLoader *ThemeLoader() = 0;
    // The icon of the selected tree node (the panel header shows it).
    virtual QIcon SelectedNodeIcon() = 0;
    // The main form's refreshes: the tree node of an object (after a
    // rename), the selection frame over an object (after a move or resize).
    virtual void UpdateTreeNodeByObj(QObject *obj) = 0;
    virtual void UpdateSelection(QObject *obj) = 0;
    // Repaints the whole design canvas.
    virtual void InvalidateDesigner() = 0;
    // An information or error message to the user.
    virtual void ShowMessage(const QString &text) = 0;

    // The colour picker beside a colour button, changing the button's
    // colour while the user picks.
    virtual void ShowSelectColor(TColorButton *button) = 0;
    // The data-source tag picker for an edit or memo.
    virtual void ShowTagPicker(QWidget *anchor, QLineEdit *edit, QPlainTextEdit *memo) = 0;
    // The font manager; answers the chosen family (empty: cancelled).
    // Opened beside the anchor; each family the author selects there is
    // tried at once (tryFamily), and after Cancel the first one is tried
    // again.
    virtual QString ShowFontManager(const QString &family, QWidget *anchor,
                                    const std::function<void(const QString &family)> &tryFamily) = 0;
    // The script editor's function names.
    virtual QStringList ScriptFunctions() = 0;
    // A picture chosen by the user and copied into the theme folder when
    // needed; the path relative to the theme folder, empty when cancelled.
    virtual QString ImportPicture(QWidget *parent) = 0;
    // Pictures chosen by the user (one, or several when `multiple`) and
    // brought into the theme folder, or its sub-folder `subFolder`; filter:
    // the dialog's filter, empty for every readable picture. Paths relative
    // to the theme folder, in the dialog's order; empty when cancelled.
    virtual QStringList ImportPictures(QWidget *parent, const QString &filter, bool multiple,
                                       const QString &subFolder)
    {
        Q_UNUSED(filter);
        Q_UNUSED(multiple);
        Q_UNUSED(subFolder);
        const QString one = ImportPicture(parent);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    // The go button of an event box that is not an object's event row (a
    // menu item's OnClick): shows the action the box names, or makes one
    // (named by the box, else defaultName) and opens the target picker for
    // it; `bind` gets the name the box holds from now on. False when
    // nothing was shown or made.
    virtual bool GoToEventAction(const QString &boxText, const QString &eventValue, const QString &defaultName,
                                 const std::function<void(const QString &name)> &bind)
    {
        Q_UNUSED(boxText);
        Q_UNUSED(eventValue);
        Q_UNUSED(defaultName);
        Q_UNUSED(bind);
        return false;
    }
    // A file or a folder chosen by the user (the shortcut's target); empty
    // when cancelled.
    virtual QString ChooseFile(QWidget *parent, const QString &title, bool folder)
    {
        Q_UNUSED(parent);
        Q_UNUSED(title);
        Q_UNUSED(folder);
        return {};
    }
};

} // namespace vt::frames
