#pragma once
// The designer's main form on a small test theme with the action editor
// installed: image1, text1, 时钟, a 3D layer Stage holding Deep, the
// data source clock1, an action "ready" and a script function markClicked.
#include "designer/tree/DesignTree.h"
#include "designer/DesignerTestFixture.h"
#include "designer/FrmQuillmark.h"
#include "designer/actions/ActionHost.h"
#include "designer/actions/CmdTimeline.h"
#include "designer/pickers/DragLine.h"
#include "designer/actions/FmAction.h"
#include "designer/pickers/SelectTarget.h"
#include "designer/pickers/SelectTriggerCmd.h"
#include "designer/frames/Propertys.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "support/EventLoopWait.h"
#include "themes/ThemeLoader.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// Mouse input as the user gives it, sent straight to a widget.
namespace mouse {
inline void send(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
inline void press(QWidget *w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    send(w, QEvent::MouseButtonPress, p, b, b);
}
inline void move(QWidget *w, QPoint p, Qt::MouseButtons held = Qt::LeftButton)
{
    send(w, QEvent::MouseMove, p, Qt::NoButton, held);
}
inline void release(QWidget *w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
{
    send(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}
inline void click(QWidget *w, QPoint p)
{
    press(w, p);
    release(w, p);
}
} // namespace mouse

class ActionEditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        designer::actions::InstallActionEditor();
        ASSERT_TRUE(DesignerFixture::copyTheme(DesignerFixture::dataDir() + QStringLiteral("designer/actions/data/ActionTheme"),
                                               QStringLiteral("ActionTheme")));
        form = std::make_unique<designer::TFrmQuillmark>();
        form->newThemeDialog = [](QWidget *) { return QString(); };
        ASSERT_TRUE(form->FormShow({QStringLiteral("quillmark"), QStringLiteral("editTheme:ActionTheme")}));
        form->resize(1400, 900);
        form->show();
        ASSERT_TRUE(vt_test::waitUntil([&] { return designer::actions::ActionPanel() && form->propertyPanel(); }, 5000));
        panel = designer::actions::ActionPanel();
        panel->resize(966, 200);
        vt_test::pump(20);
        env.asker.clear();
    }
    void TearDown() override
    {
        form.reset();
        designer::actions::FreeDragLineSelector();
    }

    TThemeLoader *loader() const { return form->ThemeLoader(); }
    QObject *object(const char *name) const { return loader()->FindObject(QString::fromUtf8(name).toLower()); }
    // Makes an object the designer's current one (its tree node selected).
    void select(const char *name)
    {
        QObject *o = object(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_NE(form->nodeOf(o), nullptr) << name;
        form->tvObj()->setCurrentItem(form->nodeOf(o));
    }
    void selectNothing() { form->tvObj()->setCurrentItem(form->themeNode()); }
    vt::frames::TFmPropertys *props() const { return form->propertyPanel(); }
    designer::actions::TCmdTimeline *timeline() const { return panel->timeline(); }
    // Closes the target picker the panel opened, if any.
    void closePicker()
    {
        if (auto *p = panel->targetPicker())
            delete p;
    }
    // A new selected action with one command, shown in the property panel.
    vt::scene::TYCommand *command(const char *key, const char *target, const char *actionName = "act")
    {
        vt::scene::TYAction *ac = panel->GetActionByName(QString::fromLatin1(actionName));
        if (!ac)
            ac = panel->CreateAction(QString::fromLatin1(actionName), true);
        panel->SelectAction(QString::fromLatin1(actionName));
        return panel->AddTargetCMD(ac, QString::fromLatin1(target), QString::fromLatin1(key));
    }

    DesignerFixture env;
    std::unique_ptr<designer::TFrmQuillmark> form;
    designer::actions::TFmAction *panel = nullptr;
};
