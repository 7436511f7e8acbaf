// The property panel over an edit-mode theme: which frames show, in which
// order, for each kind of object; the header; the effect tab (the order of
// "Add Effect...", adding first or last, removing by unchecking); the tab
// double-click; rows bound end to end; and renaming.
#include "FramesFakes.h"

#include "designer/actions/FmAction.h"
#include "designer/frames/FrameRegistry.h"
#include "designer/frames/Propertys.h"
#include "designer/frames/RowBuilder.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/effects/Effect.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtImage.h"
#include "scene/controls/VtViewPager.h"
#include "themes/SettingPage.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vt::frames;

namespace {

// Shows the objects of a loaded theme in the property panel and checks what the panel displays and
// what its widgets write back. Each test calls InitAllFM for an object, then reads or drives the
// frames, rows, tabs and header. The frames are made at the first InitAllFM, so helpers that look
// up a frame or a row need an object shown before them. Edits are checked on the object itself,
// and reports to the main form are checked in the lists the theme's host records. The panel points
// at that host, so TearDown drops the panel while the theme is still alive.
class Panel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A theme that failed to load shows up here, with its messages. The fatal assertion leaves
        // SetUp before the panel is made, and the test body is then skipped.
        ASSERT_NE(theme.object("Title"), nullptr) << theme.messages.join('\n').toStdString();
        // The command frames are the action editor's.
        designer::actions::InstallActionEditor();
        panel = std::make_unique<TFmPropertys>(&theme.host);
        // The callbacks stand in for the main form: they pass the object on to the host, where
        // tests read selectionUpdates and treeUpdates.
        panel->OnUpdateSelection = [this](QObject *o) { theme.host.UpdateSelection(o); };
        panel->OnUpdateTreeNodeByObj = [this](QObject *o) { theme.host.UpdateTreeNodeByObj(o); };
    }
    void TearDown() override { panel.reset(); }

    QObject *obj(const char *name) { return theme.object(name); }
    vt::scene::YControlBase *ycon(const char *name) { return vt::scene::GetYControlBase(obj(name)); }
    // Gives registered class names in the order of the object's effect list, so a comparison
    // checks the order as well as the presence. They are the same names AddEffect takes.
    QStringList effectClasses(const char *name)
    {
        QStringList out;
        for (vt::ui::Effect *e : ycon(name)->efList())
            out << vt::ui::ClassRegistry::instance().nameOf(e);
        return out;
    }
    // Hidden frames are left out even when their expander is open, and the null check lets this
    // run before the frames exist.
    QStringList expanded()
    {
        QStringList out;
        for (TFmPropBase *f : panel->PropertyFrames())
            if (f && f->IsEpVisible && f->ep->isExpanded())
                out << f->objectName();
        return out;
    }
    // Finds a row's editor by its object name, such as "Allow Drag", and by its widget type; both
    // must match. The result is null when the frame or the row is missing, and a hidden row is
    // still found.
    template <class W>
    W *row(const char *frame, const char *name)
    {
        auto *f = panel->Frame(QString::fromLatin1(frame));
        return f ? f->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }
    bool tabVisible(QWidget *tab) { return panel->tbc->isTabVisible(panel->tbc->indexOf(tab)); }

    PanelTheme theme;
    std::unique_ptr<TFmPropertys> panel;
};

TEST_F(Panel, StartsEmptyAndMakesFramesAtFirstObject)
{
    // The panel has no visible window in this test, so isVisible would be false for every widget.
    // isHidden tells whether the widget itself was hidden.
    EXPECT_TRUE(panel->pnObjInfo->isHidden());
    EXPECT_TRUE(panel->tbc->isHidden());
    for (TFmPropBase *f : panel->PropertyFrames())
        EXPECT_EQ(f, nullptr);
    panel->InitAllFM(obj("Title"));
    EXPECT_FALSE(panel->pnObjInfo->isHidden());
    // This is the total number of frame classes, so adding or removing one means changing it.
    EXPECT_EQ(panel->PropertyFrames().size(), 37u);
    for (TFmPropBase *f : panel->PropertyFrames())
        ASSERT_NE(f, nullptr);
    // the frames stay: showing another object refills the same ones
    TFmPropBase *first = panel->PropertyFrames().front();
    panel->InitAllFM(obj("Logo"));
    EXPECT_EQ(panel->PropertyFrames().front(), first);
}

TEST_F(Panel, FramesAndOrderForEachKind)
{
    // The frames shared by the visual objects. The uneven letter case belongs to the names:
    // contains compares with case, so a misspelled name would silently drop out of the expected
    // list.
    const QStringList visual = {"TfmPos", "TFmConComm", "TFmRotation", "TFmBackground", "TFmConAlign", "TFmConMenu",
                                "TFmConOthers"};
    // Merges the shared names with the extra ones by walking the panel's class list, so the extras
    // land at their places instead of at the end. For "Title", "TfmText" comes second, right after
    // "TfmPos".
    auto with = [&](QStringList extra) {
        // in the panel's fixed order
        QStringList out;
        for (const TFrameClass &c : PropertyFrameClasses())
            if (visual.contains(c.name) || extra.contains(c.name))
                out << c.name;
        return out;
    };
    struct Row
    {
        const char *object;
        QStringList frames;
    };
    // The two data sources are written out in full because they show none of the shared visual
    // frames.
    const std::vector<Row> table = {
        {"Title", with({"TfmText", "TFmTextFormat"})},
        {"Logo", with({"TFmImage", "TFmImageAlign", "TFmOverlayImg"})},
        {"Panel", with({})},
        {"Stage", with({"TFMLayer3DRotationAngle"})},
        {"Anim", with({"TFmImage", "TFmOverlayImg"})},
        {"Strip", with({"TFmAnimateImage", "TFmAnimateImageSetting", "TFmOverlayImg"})},
        {"Fish", with({"TFmSwimLayer"})},
        {"Clock", {"TFmYDsBase", "TFmDsDateTime"}},
        {"Sys", {"TFmYDsBase"}},
    };
    // One panel goes through all the rows, so a frame left over from the previous object would
    // fail the next comparison.
    for (const Row &r : table) {
        SCOPED_TRACE(r.object);
        panel->InitAllFM(obj(r.object));
        EXPECT_EQ(panel->VisibleFrames(), r.frames);
    }
    panel->InitAllFM(obj("Anim"));
    EXPECT_EQ(panel->Frame("TFmImage")->Caption(), QStringLiteral("GIF Image"));
    EXPECT_FALSE(row<QCheckBox>("TfmPos", "AutoSize")->isHidden());
    panel->InitAllFM(obj("Fish"));
    // The row is hidden rather than removed: the same check box served "Anim" just before.
    EXPECT_TRUE(row<QCheckBox>("TfmPos", "AutoSize")->isHidden());
    // the text object: the order the user sees, and which start expanded
    panel->InitAllFM(obj("Title"));
    // The table takes its order from PropertyFrameClasses and would follow any reordering there.
    // This list is spelled out so that such a change is noticed.
    EXPECT_EQ(panel->VisibleFrames(),
              (QStringList{"TfmPos", "TfmText", "TFmTextFormat", "TFmConComm", "TFmRotation", "TFmBackground",
                           "TFmConAlign", "TFmConMenu", "TFmConOthers"}));
    EXPECT_EQ(expanded(), (QStringList{"TfmPos", "TfmText"}));
    EXPECT_EQ(panel->Frame("TfmPos")->Caption(), QStringLiteral("Position"));
    EXPECT_TRUE(tabVisible(panel->tabEvent));
    EXPECT_TRUE(tabVisible(panel->tabEff));
    // data sources have no effect tab
    panel->InitAllFM(obj("Clock"));
    EXPECT_FALSE(tabVisible(panel->tabEff));
}

TEST_F(Panel, HeaderAndFramesOfTheOtherThingsShown)
{
    // The wallpaper and a page share one frame, TFmWallp. They differ in the type text, the
    // caption and whether the name can be edited.
    auto *wall = theme.loader->wallpaper();
    ASSERT_NE(wall, nullptr);
    panel->InitAllFM(wall);
    EXPECT_EQ(panel->VisibleFrames(), QStringList{"TFmWallp"});
    EXPECT_EQ(panel->edtType->text(), QStringLiteral("layout"));
    EXPECT_FALSE(panel->edtName->isEnabled());
    EXPECT_EQ(panel->Frame("TFmWallp")->Caption(), QStringLiteral("Theme Background"));

    vt::scene::TvtPage *page = theme.loader->pager()->Pages().first();
    panel->InitAllFM(page);
    EXPECT_EQ(panel->VisibleFrames(), QStringList{"TFmWallp"});
    EXPECT_EQ(panel->edtType->text(), QStringLiteral("page"));
    EXPECT_TRUE(panel->edtName->isEnabled());
    EXPECT_EQ(panel->Frame("TFmWallp")->Caption(), QStringLiteral("Page Background"));

    panel->InitAllFM(&CurThemeInfo());
    EXPECT_EQ(panel->VisibleFrames(), QStringList{"TFmThemeInfo"});
    EXPECT_EQ(panel->edtType->text(), QStringLiteral("Theme Information"));
    EXPECT_FALSE(panel->edtName->isEnabled());

    // front() on an empty list is undefined, so the list is checked with a fatal assertion first.
    ASSERT_FALSE(SettingPageList().empty());
    TSettingPage *sp = SettingPageList().front().get();
    panel->InitAllFM(sp);
    EXPECT_EQ(panel->VisibleFrames(), QStringList{"TFmSettingPage"});
    EXPECT_EQ(panel->edtName->text(), QStringLiteral("Look"));

    ASSERT_FALSE(theme.loader->actions().empty());
    vt::scene::TYAction *action = theme.loader->actions().front().get();
    ASSERT_FALSE(action->commands.empty());
    // Another tab is selected on purpose, so that the later check on currentWidget proves the
    // panel went back to the property tab.
    panel->tbc->setCurrentWidget(panel->tabEff);
    // A command is shown together with the action that holds it. Both are borrowed pointers; the
    // loader's action list keeps the ownership.
    panel->InitAllFM(RShownObj::Command(action, action->commands.front().get()));
    EXPECT_EQ(panel->VisibleFrames(), (QStringList{"TFmCmd", "TFmCmdMove"}));
    EXPECT_FALSE(tabVisible(panel->tabEvent));
    EXPECT_EQ(panel->tbc->currentWidget(), panel->tabProp);
    EXPECT_EQ(panel->edtType->text(), QStringLiteral("Command"));

    // A tree heading has no object behind it: the header shows its text and no frame appears.
    panel->InitAllFM(RShownObj::TreeNode("Data Sources", "datasources"));
    EXPECT_TRUE(panel->VisibleFrames().isEmpty());
    EXPECT_EQ(panel->edtName->text(), QStringLiteral("Data Sources"));
    EXPECT_FALSE(tabVisible(panel->tabEff));

    // A default RShownObj means that nothing is shown, which brings back the hidden tabs of the
    // start.
    panel->InitAllFM(RShownObj());
    EXPECT_TRUE(panel->tbc->isHidden());
}

TEST_F(Panel, EffectsShownAddedFirstOrLastAndRemovedByUnchecking)
{
    panel->InitAllFM(obj("Logo"));
    EXPECT_EQ(panel->VisibleEffectFrames(), QStringList{"TFmShadowEffect"});
    // Frame returns the common base and static_cast does not check, so only names of effect frames
    // may be cast this way.
    auto *shadow = static_cast<TFmEfBase *>(panel->Frame("TFmShadowEffect"));
    EXPECT_EQ(shadow->Caption(), QStringLiteral("Shadow"));
    EXPECT_TRUE(shadow->ep->isChecked());

    // the menu offers the classes the object lacks, in the fixed order
    QStringList expected = EffectClassOrder();
    expected.removeAll("TShadowEffect");
    EXPECT_EQ(panel->MissingEffectClasses(), expected);
    // The menu text is the class name without its leading "T" and trailing "Effect".
    EXPECT_EQ(EffectMenuText("TInnerGlowEffect"), QStringLiteral("InnerGlow"));
    EXPECT_EQ(EffectMenuText("TBlurEffect"), QStringLiteral("Blur"));

    // a filter replaces the painting: first; a glow adds a layer: last
    ASSERT_TRUE(panel->AddEffect("TBlurEffect"));
    ASSERT_TRUE(panel->AddEffect("TGlowEffect"));
    EXPECT_EQ(effectClasses("Logo"), (QStringList{"TBlurEffect", "TShadowEffect", "TGlowEffect"}));
    // The frames keep the panel's own order, whatever the order of the effects on the object.
    EXPECT_EQ(panel->VisibleEffectFrames(), (QStringList{"TFmGlowEffect", "TFmShadowEffect", "TFmBlurEffect"}));
    EXPECT_FALSE(panel->AddEffect("TNoSuchEffect"));
    EXPECT_FALSE(panel->AddEffect("TText")) << "only effect classes are made";

    // an inner glow is not a glow: each frame takes its exact class
    ASSERT_TRUE(panel->AddEffect("TInnerGlowEffect"));
    auto *glow = static_cast<TFmEfBase *>(panel->Frame("TFmGlowEffect"));
    auto *inner = static_cast<TFmEfBase *>(panel->Frame("TFmInnerGlowEffect"));
    // ef is the effect a frame is bound to; both must be set before comparing them means anything.
    ASSERT_TRUE(glow->ef && inner->ef);
    EXPECT_NE(glow->ef, inner->ef);

    // the effect's own values are bound: the frame writes the effect
    auto *distance = shadow->findChild<QDoubleSpinBox *>("Distance");
    ASSERT_NE(distance, nullptr);
    EXPECT_DOUBLE_EQ(distance->value(), 4);
    // setValue emits the same change signal as typing does, so this goes through the row's
    // binding.
    distance->setValue(9);
    EXPECT_DOUBLE_EQ(vt::ui::PropertyByPath(shadow->ef, u"Distance").toDouble(), 9);
    // the trigger list
    shadow->cbTrigger->setCurrentIndex(2);
    EXPECT_EQ(shadow->ef->trigger(), QStringLiteral("IsMouseOver=false"));
    shadow->cbTrigger->setCurrentIndex(0);
    EXPECT_EQ(shadow->ef->trigger(), QString());
    // "Enabled" off keeps the effect
    shadow->swEnabled->setChecked(false);
    EXPECT_FALSE(shadow->ef->isEnabled());
    // Four are Blur, Shadow, Glow and InnerGlow, so this also shows that the two refused names
    // added nothing.
    EXPECT_EQ(effectClasses("Logo").size(), 4);

    // unchecking the expander removes it, from the object and the saved theme
    shadow->ep->setChecked(false);
    EXPECT_EQ(effectClasses("Logo"), (QStringList{"TBlurEffect", "TGlowEffect", "TInnerGlowEffect"}));
    EXPECT_FALSE(panel->VisibleEffectFrames().contains("TFmShadowEffect"));
    // The search covers the whole saved document, so no other object of the theme may have a
    // shadow. Finding the blur below proves that effects are saved at all, which gives the missing
    // shadow its meaning.
    const QByteArray saved = theme.loader->BuildLayoutDocument()->toJson();
    EXPECT_FALSE(saved.contains("ShadowEffect"));
    EXPECT_TRUE(saved.contains("BlurEffect"));

    // a page shown after it shows no effect frame
    panel->InitAllFM(theme.loader->pager()->Pages().first());
    EXPECT_TRUE(panel->VisibleEffectFrames().isEmpty());
}

TEST_F(Panel, AnEffectFrameTakesItsExactClassOnly)
{
    // This object has no glow, unlike "Logo" in the test before. If frames matched by base class,
    // the glow frame could take the inner glow here and appear as well.
    panel->InitAllFM(obj("Panel"));
    ASSERT_TRUE(panel->AddEffect("TInnerGlowEffect"));
    EXPECT_EQ(panel->VisibleEffectFrames(), QStringList{"TFmInnerGlowEffect"});
}

TEST_F(Panel, BackgroundEditsOfA3DLayerReachItsSurface)
{
    QObject *stage = obj("Stage");
    panel->InitAllFM(stage);
    // Any bound frame of the shown object would do; the cast only gives access to the method
    // called below.
    auto *frame = qobject_cast<TFmBindBase *>(panel->Frame("TfmPos"));
    ASSERT_NE(frame, nullptr);
    // The background and the fill of the layer's content are separate brushes. The color is set on
    // the first, and the call then brings the second in line with it.
    vt::scene::AsYRectangleBase(stage)->Background()->setColor(QColor(200, 10, 10));
    frame->DoLayer3DChangePaint();
    EXPECT_EQ(qobject_cast<vt::scene::TVtLayer3D *>(stage)->Content()->fill()->color(), QColor(200, 10, 10));
}

TEST_F(Panel, NoMoreEffectsOnceAllArePresent)
{
    panel->InitAllFM(obj("Panel"));
    for (const QString &cls : EffectClassOrder())
        ASSERT_TRUE(panel->AddEffect(cls)) << cls.toStdString();
    // One frame for each class in EffectClassOrder, since the object had no effects to begin with.
    EXPECT_EQ(panel->VisibleEffectFrames().size(), 16);
    EXPECT_TRUE(panel->MissingEffectClasses().isEmpty());
    // With nothing left to offer, the handler ends in a message, which the host records instead of
    // opening a box.
    panel->btAddEffectClick();
    EXPECT_EQ(theme.host.messages, QStringList{"No more effects"});
}

// A header press folds a frame to its header and opens it again at the
// height it had, for every frame shown, also for one that set the least
// height of its rows.
TEST_F(Panel, EveryShownFrameFoldsToItsHeaderAndOpensAgain)
{
    // Layouts settle over a few rounds of posted events.
    auto settle = [] {
        // A layout whose size hint changes posts a new request to its parent, so a single pass may
        // not reach the outer levels.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    };
    QWidget window;
    // The panel goes in before the window is shown, so showing the window shows it too. A child
    // added to a visible window would need its own show().
    panel->setParent(&window);
    window.resize(420, 3000);
    window.show();
    panel->InitAllFM(obj("Title"));
    // Makes "TfmPos" the hard case: folded, it must shrink to its header although its height was
    // set to 400.
    panel->Frame("TfmPos")->SetEpHeight(400);
    settle();
    const QStringList shown = panel->VisibleFrames();
    ASSERT_GE(shown.size(), 5);
    for (const QString &name : shown) {
        SCOPED_TRACE(name.toStdString());
        TFmPropBase *f = panel->Frame(name);
        ASSERT_TRUE(f && f->ep);
        TExpander *ep = f->ep;
        // For "Title" only two frames start open. The others are opened first, so that there is an
        // open height to compare with.
        if (!ep->isExpanded()) {
            ep->headerButton()->click();
            settle();
        }
        ASSERT_TRUE(ep->isExpanded());
        // Taken after settling; the comparison at the end is exact, so a height still in motion
        // would fail it.
        const int open = ep->height();
        ep->headerButton()->click();
        settle();
        EXPECT_FALSE(ep->isExpanded());
        EXPECT_LE(ep->height(), ep->headerButton()->height() + 2) << "still " << ep->height() << " high";
        ep->headerButton()->click();
        settle();
        EXPECT_EQ(ep->height(), open);
    }
    // A QWidget deletes its children. The panel belongs to the unique_ptr, so it must leave the
    // window before the window goes out of scope.
    panel->setParent(nullptr);
}

TEST_F(Panel, TabDoubleClickCollapsesThenExpandsTheShownFrames)
{
    panel->InitAllFM(obj("Title"));
    // This data-source frame exists but is not shown for a text. It has to start open, or the
    // check that it stays open would prove nothing.
    TExpander *hidden = panel->Frame("TFmDsDateTime")->ep;
    ASSERT_TRUE(hidden->isExpanded());
    // Any open frame makes the double click fold: the open count goes from 2 to 0. With none open,
    // the next one opens all nine, including the seven that started folded.
    panel->tabPropDblClick();
    EXPECT_TRUE(expanded().isEmpty());
    EXPECT_TRUE(hidden->isExpanded()) << "a hidden frame was folded";
    panel->tabPropDblClick();
    EXPECT_EQ(expanded().size(), panel->VisibleFrames().size());
}

TEST_F(Panel, RowsBindTheShownObjectBothWays)
{
    auto *title = qobject_cast<vt::ui::Control *>(obj("Title"));
    panel->InitAllFM(title);
    auto *left = row<QDoubleSpinBox>("TfmPos", "Left");
    auto *opacity = row<QDoubleSpinBox>("TFmConComm", "Opacity");
    auto *autoSize = row<QCheckBox>("TfmPos", "AutoSize");
    ASSERT_TRUE(left && opacity && autoSize);
    EXPECT_DOUBLE_EQ(left->value(), 20);
    EXPECT_FALSE(autoSize->isHidden());
    // Filling a row changes its widget just as an edit does, so the panel must keep its own
    // filling from being written back and reported.
    EXPECT_TRUE(theme.host.selectionUpdates.isEmpty()) << "filling the frames reached the object";

    left->setValue(55); // as the user types
    EXPECT_DOUBLE_EQ(title->position()->x(), 55);
    // value(0) gives null for an empty list, so a missing report fails the comparison instead of
    // crashing.
    EXPECT_EQ(theme.host.selectionUpdates.value(0), title);

    opacity->setValue(0.4);
    EXPECT_NEAR(vt::ui::PropertyByPath(title, u"Opacity").toDouble(), 0.4, 1e-9);
    // The track and the number box edit the same value, so a change in one must reach the other.
    auto *track = panel->Frame("TFmConComm")->findChild<TFloatTrack *>();
    ASSERT_NE(track, nullptr);
    EXPECT_NEAR(track->value(), 0.4, 1e-9);

    // the canvas moved it: the main form notifies "Position"
    title->setPosition({70, 90});
    // One notification for "Position" refreshes both the Left and the Top row.
    panel->PropBD->Notify(title, "Position");
    EXPECT_DOUBLE_EQ(left->value(), 70);
    EXPECT_DOUBLE_EQ(row<QDoubleSpinBox>("TfmPos", "Top")->value(), 90);

    // alignment by ordinal
    auto *align = row<QComboBox>("TFmConAlign", "Align");
    ASSERT_NE(align, nullptr);
    // The index is written as the enumeration's ordinal, so the entries must stay in the order of
    // its values.
    align->setCurrentIndex(9);
    EXPECT_EQ(vt::ui::PropertyResolver::toText(vt::ui::PropertyByPath(title, u"Align")), QStringLiteral("9"));

    // behaviour rows write the behaviour
    auto *drag = row<QCheckBox>("TFmConOthers", "Allow Drag");
    ASSERT_NE(drag, nullptr);
    drag->setChecked(true);
    // The value lives on the YControlBase behind the control, so it is read from there and not by
    // a property path on the control.
    EXPECT_TRUE(ycon("Title")->GetAllowDrag());

    // a layer has no AutoSize row; the next object has no binding to the last
    const double before = title->position()->x();
    panel->InitAllFM(obj("Panel"));
    EXPECT_TRUE(autoSize->isHidden());
    EXPECT_DOUBLE_EQ(left->value(), 180);
    left->setValue(1);
    EXPECT_DOUBLE_EQ(title->position()->x(), before);
    EXPECT_DOUBLE_EQ(qobject_cast<vt::ui::Control *>(obj("Panel"))->position()->x(), 1);

    // data-source rows
    panel->InitAllFM(obj("Clock"));
    auto *twelve = row<QCheckBox>("TFmDsDateTime", "Use 12-hour Clock");
    ASSERT_NE(twelve, nullptr);
    // Toggled from its current state, so the test does not depend on the value in the theme.
    twelve->setChecked(!twelve->isChecked());
    EXPECT_EQ(vt::ui::PropertyByPath(obj("Clock"), u"is12hr").toBool(), twelve->isChecked());
}

TEST_F(Panel, RenameValidatesAndRekeysAndDeleteLeavesNoStaleEntry)
{
    QObject *title = obj("Title");
    panel->InitAllFM(title);
    // Setting the text commits nothing; edtNameChange validates it, applies it and returns whether
    // the name was taken.
    auto rename = [&](const QString &name) {
        panel->edtName->setText(name);
        return panel->edtNameChange();
    };

    // valid: the lists follow the new name
    EXPECT_TRUE(rename("Headline"));
    EXPECT_EQ(title->objectName(), QStringLiteral("Headline"));
    // Lookups ignore letter case. The new name must be found and the old one gone in both the
    // object list and the command-target list.
    EXPECT_EQ(theme.loader->FindObject("headline"), title);
    EXPECT_EQ(theme.loader->FindObject("title"), nullptr);
    ASSERT_NE(theme.loader->GetCmdIntfObj("HEADLINE"), nullptr);
    EXPECT_EQ(theme.loader->GetCmdIntfObj("title"), nullptr);
    EXPECT_EQ(theme.host.treeUpdates.value(0), title);
    // a letter of any script
    EXPECT_TRUE(rename(QString::fromUtf8("标题_1")));
    EXPECT_EQ(theme.loader->FindObject(QString::fromUtf8("标题_1")), title);
    // the same name in another letter case is its own
    EXPECT_TRUE(rename(QString::fromUtf8("Headline")));
    EXPECT_TRUE(rename(QString::fromUtf8("HEADLINE")));

    // duplicates, without case, among objects and data sources
    for (const char *taken : {"logo", "LOGO", "clock", "Sys"}) {
        // Cleared for each name, so that the single message counted below belongs to this attempt.
        theme.host.messages.clear();
        EXPECT_FALSE(rename(QString::fromLatin1(taken))) << taken;
        EXPECT_EQ(title->objectName(), QStringLiteral("HEADLINE"));
        // A refused name is also taken out of the edit box, which returns to the object's current
        // name.
        EXPECT_EQ(panel->edtName->text(), QStringLiteral("HEADLINE"));
        ASSERT_EQ(theme.host.messages.size(), 1);
        EXPECT_TRUE(theme.host.messages[0].contains(QString::fromLatin1(taken)));
    }
    // not identifiers
    for (const char *bad : {"", "1abc", "a b", "a.b", "../x", "x-y"}) {
        // The names fail by being empty, starting with a digit, or holding a space, dot, slash or
        // hyphen. An underscore and a later digit passed above.
        theme.host.messages.clear();
        EXPECT_FALSE(rename(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(title->objectName(), QStringLiteral("HEADLINE"));
        EXPECT_EQ(theme.host.messages.size(), 1);
    }
    // a data source renames and re-keys as well
    panel->InitAllFM(obj("Clock"));
    // The pointer is taken before the rename, since the old name stops resolving afterwards.
    QObject *clock = obj("Clock");
    EXPECT_TRUE(rename("Timer"));
    EXPECT_EQ(theme.loader->GetDSbyName("timer"), clock);
    EXPECT_EQ(theme.loader->GetDSbyName("clock"), nullptr);

    // delete the renamed object, then list the targets again: nothing stale
    panel->InitAllFM(RShownObj());
    // The loader only takes the object out of its lists and the caller deletes it. The order
    // matters: deleting first would leave the lists with a dangling pointer.
    theme.loader->RemoveYObject(title);
    delete title;
    EXPECT_EQ(theme.loader->FindObject("headline"), nullptr);
    EXPECT_EQ(theme.loader->GetCmdIntfObj("headline"), nullptr);
    QStringList names;
    for (QObject *o : theme.loader->Objects()) {
        names << o->objectName();
        // Each remaining object must be a command target under its current name, the renamed
        // "Timer" included.
        EXPECT_NE(theme.loader->GetCmdIntfObj(o->objectName()), nullptr) << o->objectName().toStdString();
    }
    // Sorted because only the set of names matters: the theme's nine objects without the deleted
    // title, and the clock under its new name.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Anim", "Fish", "Logo", "Panel", "Stage", "Strip", "Sys", "Timer"}));
}

TEST_F(Panel, RenamingAPageChecksTheOtherPages)
{
    vt::scene::TvtViewPager *pager = theme.loader->pager();
    vt::scene::TvtPage *second = pager->AddPage();
    // Sets up the collision: "PAGE2" below differs from this name only in letter case and must
    // still be refused.
    second->setName("page2");
    panel->InitAllFM(pager->Pages().first());
    panel->edtName->setText("PAGE2");
    EXPECT_FALSE(panel->edtNameChange());
    panel->edtName->setText("intro");
    EXPECT_TRUE(panel->edtNameChange());
    // A page carries its name in name(), not in objectName() as the objects above do.
    EXPECT_EQ(pager->Pages().first()->name(), QStringLiteral("intro"));
}

} // namespace
