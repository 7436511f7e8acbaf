#include "designer/PanelHost.h"

#include "designer/FrmQuillmark.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/canvas/Selection.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "themes/ProgramConfig.h"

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

void TPanelHost::UpdateSelection(QObject *)
{
    // The selection frame follows its object.
    if (TSelectionController *s = m_form->selection())
        s->UpdateSelectObj();
    InvalidateDesigner();
}

void TPanelHost::InvalidateDesigner()
{
    if (TDesignCanvas *c = m_form->canvas())
        c->view()->viewport()->update();
}

void TPanelHost::ShowMessage(const QString &text)
{
    ShowMsgBox(text, 0);
}

void TPanelHost::ShowSelectColor(vt::frames::TColorButton *)
{
}

void TPanelHost::ShowTagPicker(QWidget *, QLineEdit *, QPlainTextEdit *)
{
}

QString TPanelHost::ShowFontManager(const QString &)
{
    return QString();
}

QStringList TPanelHost::ScriptFunctions()
{
    m_form->UpdateScriptFuncList();
    QStringList names;
    for (const RStrIntItem &f : m_form->scriptFuncList)
        names << f.key;
    return names;
}

QString TPanelHost::ImportPicture(QWidget *)
{
    QString path;
    ImportFileToFolder(Lang(QStringLiteral("Select picture")), CurThemePath(),
                       QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.svg)"), path);
    return path.isEmpty() ? QString() : GetShortPath(path);
}

} // namespace designer
