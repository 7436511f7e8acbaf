/*
 * Carries out what the property frames ask of the designer, by handing requests on to the main
 * form, its document and canvas, or to pickers and file dialogs. Changes to an object go through
 * the document, so the views that follow it stay in step. Pictures are copied into the current
 * theme before their paths are returned, and an empty result means nothing was chosen. The form is
 * used without a check, so it must outlive this object.
 */
#include "designer/PanelHost.h"

#include "designer/DesignDocument.h"
#include "designer/FrmQuillmark.h"
#include "designer/actions/EventFrames.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/Selection.h"
#include "designer/pickers/FrmFontMgr.h"
#include "designer/pickers/FrmSelectBindDS.h"
#include "designer/pickers/FrmSelectColor.h"
#include "designer/frames/FrameWidgets.h"
#include "designer/frames/Propertys.h"
#include "themes/ThemeLoader.h"
#include "designer/frames/PictureImport.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "themes/ProgramConfig.h"
#include "platform/os/Chooser.h"

#include <QEventLoop>
#include <QPointer>

namespace designer {

TThemeLoader *TPanelHost::ThemeLoader()
{
    return m_form->ThemeLoader();
}

QIcon TPanelHost::SelectedNodeIcon()
{
    return QIcon();
}

void TPanelHost::UpdateTreeNodeByObj(QObject *obj)
{
    m_form->UpdateTreeNodeByObj(obj);
}

// Null stands for the form's current object. The document is told first, then the canvas is
// repainted.
void TPanelHost::UpdateSelection(QObject *obj)
{
    // The selection frame follows its object.
    m_form->document()->ObjectChanged(obj ? obj : m_form->NowYObj());
    InvalidateDesigner();
}

// update only schedules the painting, so several calls in a row end in one repaint.
void TPanelHost::InvalidateDesigner()
{
    if (TDesignCanvas *c = m_form->canvas())
        c->view()->viewport()->update();
}

void TPanelHost::ShowMessage(const QString &text)
{
    ShowMsgBox(text, 0);
}

void TPanelHost::ShowSelectColor(vt::frames::TColorButton *button)
{
    // The namespace is needed because this method hides the free function of the same name. rgba
    // packs alpha first: opaque red is passed as 0xFFFF0000.
    if (button)
        designer::ShowSelectColor(button, button->color().rgba(), -1, -1);
}

void TPanelHost::ShowTagPicker(QWidget *anchor, QLineEdit *edit, QPlainTextEdit *memo)
{
    // The object is fixed when the picker opens, but the data sources are read again at each call,
    // so a theme loaded meanwhile shows its own. Once the form is gone the list is empty.
    QObject *shown = m_form->document()->NodeObject();
    QPointer<TFrmQuillmark> form(m_form);
    ShowSelectBindDS(anchor, edit, memo, shown, [form]() -> QList<TvtDataSource *> {
        TThemeLoader *loader = form ? form->ThemeLoader() : nullptr;
        return loader ? loader->DataSources() : QList<TvtDataSource *>();
    });
}

QString TPanelHost::ShowFontManager(const QString &family, QWidget *anchor,
                                    const std::function<void(const QString &family)> &tryFamily)
{
    // The frames wait for the answer: the manager runs until it closes, and
    // the family last tried is the one chosen (none after Cancel). Each one
    // selected is tried on the text meanwhile.
    QString chosen = family;
    // Both stay -1 when there is no anchor to place the manager by.
    int x = -1, y = -1;
    if (anchor) {
        // Its right edge at the row's left edge, its top at the row's top.
        const QPoint at = anchor->mapToGlobal(QPoint(0, 0));
        x = at.x();
        y = at.y();
    }
    QPointer<TfrmFontMgr> manager = ShowFontMgr(
        family, x, y,
        [&chosen, tryFamily](const QString &f, const QString &) {
            // Writing to a local of this function works because the function stays in the loop
            // below while the manager is open. With family A passed in and B tried, closing
            // returns B, Cancel returns an empty string, and closing without a try returns A.
            chosen = f;
            if (tryFamily)
                tryFamily(f);
        },
        m_form);
    if (!manager)
        return QString();
    QEventLoop loop;
    bool cancelled = false;
    manager->OnClosed = [&cancelled, &loop](bool wasCancelled) {
        cancelled = wasCancelled;
        loop.quit();
    };
    // Ends the wait also when the manager is destroyed without calling OnClosed; that counts as
    // not cancelled, so the family last tried is returned.
    QObject::connect(manager, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    return cancelled ? QString() : chosen;
}

QStringList TPanelHost::ScriptFunctions()
{
    // The list holds what the last search found, so it is refreshed before the names are read.
    m_form->UpdateScriptFuncList();
    QStringList names;
    for (const RStrIntItem &f : m_form->scriptFuncList)
        names << f.key;
    return names;
}

QString TPanelHost::ImportPicture(QWidget *parent)
{
    // value gives an empty string for an empty list, where at would fail.
    return ImportPictures(parent, QString(), false, QString()).value(0);
}

QStringList TPanelHost::ImportPictures(QWidget *parent, const QString &filter, bool multiple,
                                       const QString &subFolder)
{
    // Without a current theme there is nowhere to copy to, so no dialog opens.
    const QString theme = CurThemePath();
    if (theme.isEmpty())
        return {};
    const QString title = Lang(QStringLiteral("Select picture"));
    const QString filters = filter.isEmpty() ? vt::frames::PictureFileFilter() : filter;
    // A single choice becomes a list of one, so the loop handles both cases. Cancel then leaves
    // one empty name, which the loop skips.
    const QStringList picked = multiple ? ChooseOpenFiles(parent, title, theme, filters)
                                        : QStringList{ChooseOpenFile(parent, title, QString(), filters)};
    QStringList out;
    for (const QString &file : picked) {
        if (file.isEmpty())
            continue;
        // A failed copy is reported and the rest go on: of three files with the second failing,
        // the first and third are returned, in that order.
        const RImportedFile imported = CopyFileIntoTheme(file, theme, subFolder);
        if (!imported.ok()) {
            ShowMessage(imported.error);
            continue;
        }
        out << imported.path;
    }
    return out;
}

QString TPanelHost::ChooseFile(QWidget *parent, const QString &title, bool folder)
{
    // The chosen path is returned as it is, without the copy into the theme that ImportPictures
    // makes.
    return folder ? ChooseFolder(parent, title) : ChooseOpenFile(parent, title);
}

bool TPanelHost::GoToEventAction(const QString &boxText, const QString &eventValue, const QString &defaultName,
                                 const std::function<void(const QString &name)> &bind)
{
    // Without the namespace this would call the method itself, without end.
    return actions::GoToEventAction(boxText, eventValue, defaultName, bind);
}

} // namespace designer
