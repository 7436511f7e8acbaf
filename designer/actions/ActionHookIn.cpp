// The action editor inside the designer's main form: the host adapter over
// the form, and the installation of the panel, the events frame and the
// command frames.
#include "designer/DesignDocument.h"
#include "designer/tree/DesignTree.h"
#include "designer/FrmQuillmark.h"
#include "designer/actions/ActionHost.h"
#include "designer/actions/CmdFrames.h"
#include "designer/pickers/DragLine.h"
#include "designer/actions/EventFrames.h"
#include "designer/actions/FmAction.h"
#include "designer/pickers/HitTest.h"
#include "designer/canvas/DesignCanvas.h"
#include "designer/frames/Propertys.h"
#include "designer/script/ScriptEditor.h"
#include "platform/ui/Scene.h"

#include <Qsci/qsciscintilla.h>

#include <QGraphicsView>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>

namespace designer::actions {

namespace {

// Not owned. QuillmarkActionHost clears it in its destructor, so a caller of ActionHost() finds
// null rather than a dangling pointer once the form and its host are gone.
IActionHost *g_host = nullptr;

// The form is the QObject parent, so this adapter is deleted with it. While the form is missing
// the answers fall back to null, empty text, 0 lines or a scale of 1.0, so callers need no test of
// their own.
class QuillmarkActionHost : public QObject, public IActionHost
{
public:
    explicit QuillmarkActionHost(TFrmQuillmark *form) : QObject(form), m_form(form) {}
    ~QuillmarkActionHost() override
    {
        // Another host may have been set in the meantime. Clearing without this test would take
        // that one away too.
        if (g_host == this)
            g_host = nullptr;
    }

    TThemeLoader *ThemeLoader() override { return m_form ? m_form->ThemeLoader() : nullptr; }

    QObject *CurrentObject() override { return m_form ? m_form->document()->NowYObj() : nullptr; }

    QObject *CurrentControl() override { return m_form ? m_form->document()->NodeObject() : nullptr; }

    vt::scene::TYCommand *CurrentCommand() override { return m_form ? m_form->document()->NowCommand() : nullptr; }

    void ShowCommand(QObject *action, vt::scene::TYCommand *command) override
    {
        if (m_form)
            m_form->document()->SetNowCommand(action, command);
    }

    vt::frames::TFmPropertys *PropertyPanel() override { return m_form ? m_form->propertyPanel() : nullptr; }

    void ExpandActionArea() override
    {
        if (m_form && m_form->epdAction())
            m_form->epdAction()->setVisible(true);
    }

    QWidget *RootForm() override { return m_form; }
    double DesignScale() override { return m_form && m_form->canvas() ? m_form->canvas()->zoomFactor() : 1.0; }

    QString ScriptText() override { return m_form ? m_form->se()->text() : QString(); }

    void AppendScript(const QString &text) override
    {
        if (m_form)
            m_form->se()->editor()->append(text);
    }

    int ScriptLineCount() override { return m_form ? m_form->se()->editor()->lines() : 0; }

    QList<RStrIntItem> UpdateScriptFuncList() override
    {
        if (!m_form)
            return {};
        // The form has to re-read the script first: the list returned below is the form's own
        // field, which would otherwise still describe the script before the last edits.
        m_form->UpdateScriptFuncList();
        return m_form->scriptFuncList;
    }

    void GotoScriptLine(int line, int column) override
    {
        if (!m_form)
            return;
        // The switch comes before the test of the line, because a negative line still has to bring
        // the editor forward.
        m_form->SwitchToScriptEditor();
        QsciScintilla *e = m_form->se()->editor();
        if (line < 0)
            return;
        const int last = std::max(0, e->lines() - 1);
        line = std::min(line, last);
        e->setCursorPosition(line, std::min(column, int(e->text(line).size())));
        e->ensureLineVisible(line);
    }

private:
    QPointer<TFrmQuillmark> m_form;
};

} // namespace

IActionHost *ActionHost()
{
    return g_host;
}

void SetActionHost(IActionHost *host)
{
    g_host = host;
}

// Registers the command frames at once, but only stores the recipe for the panel. The lambda does
// its work when the factory is called with a form.
void InstallActionEditor()
{
    vt::frames::RegisterCommandFrames(CommandFrameClasses());
    TFrmQuillmark::ActionPanelFactory() = [](TFrmQuillmark &form) {
        auto *host = new QuillmarkActionHost(&form);
        // Set before the panel is built, because the frames do not receive the host as an argument
        // and ask ActionHost() for it when they fill.
        SetActionHost(host);
        auto *panel = new TFmAction(host, form.epdAction());
        panel->DoCreate();
        panel->RefreshLang();
        QPointer<TFmAction> p(panel);
        // The form keeps these two callbacks, so they hold the panel through a QPointer and do
        // nothing once it has been deleted.
        form.SetActionPanel(
            panel,
            [p] {
                if (p)
                    p->Clear();
            },
            [p] {
                if (p)
                    p->UpdateData();
            });
        if (vt::frames::TFmPropertys *props = form.propertyPanel()) {
            auto *events = new TFmEvents;
            props->SetEventsFrame(events);
            QPointer<TFmEvents> e(events);
            form.SetObjectRenamedListener([e](QObject *obj) {
                if (e)
                    e->ObjectRenamed(obj);
            });
        }
        // The drag line finds objects on the canvas as a press would.
        QPointer<TFrmQuillmark> f(&form);
        // The finder is one for the whole program, so it answers for this form's own canvas view
        // and gives null for another view or after the form has gone.
        SetCanvasObjectFinder([f](QGraphicsView *view, QPoint viewPos) -> QObject * {
            if (!f || !f->canvas() || view != f->canvas()->view())
                return nullptr;
            return f->canvas()->ObjectAtViewPoint(viewPos);
        });
        // The selector's overlay lives in this window and goes with it.
        QObject::connect(&form, &QObject::destroyed, [] {
            FreeDragLineSelector();
            SetCanvasObjectFinder(nullptr);
        });
    };
}

} // namespace designer::actions
