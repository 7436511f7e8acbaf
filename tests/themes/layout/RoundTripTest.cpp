// A load and save keeps what the load read: every theme of the tests, the
// shipped default theme and a theme made on Windows saved unchanged give
// their source back as JSON values; edits are written in the kinds the
// members had; entries this build cannot make stay in their place.
#include "foundation/EditMode.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyResolver.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/intf/ObjectIntf.h"
#include "scene/controls/VtViewPager.h"
#include "support/ThemeFixture.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

// Members the designer's writer leaves out when they hold their default,
// with that default: a source member of this name and value may be missing
// from a designer save, nothing else may.
const QList<QPair<QString, QString>> kDroppedAtDefault = {
    {"left", "0"},        {"top", "0"},           {"height", "50"},      {"rotateAngle", "0"},
    {"mouseThrough", "false"},                    {"hAlign", "0"},       {"vAlign", "0"},
    {"text", ""},         {"color", "0,0,0,0"},   {"border.size", "1"},  {"wrapMode", "2"},
    {"Z_axis", "0"},      {"interval", "1000"},   {"is12hr", "false"},
};

// True when the member holds the listed default, as equal text or, when both sides are numbers, as
// an equal number, so 0.0 passes for "0". A height of 50 may be missing, one of 49 may not. Just
// the member's own name is looked at, so the list holds at any depth of the document.
bool droppable(const JsonNode &member)
{
    for (const auto &d : kDroppedAtDefault) {
        if (member.name() != d.first)
            continue;
        JsonNode probe;
        probe.setText(d.second);
        if (member.toText() == d.second || (member.isNumber() && probe.isNumber() && member.toFloat() == probe.toFloat()))
            return true;
    }
    return false;
}

// Words for the difference lines. The switch has no default branch, so a compiler can point out a
// kind added later; the last return is for a value outside the enum.
const char *kindName(JsonNode::Kind k)
{
    switch (k) {
    case JsonNode::Kind::Null: return "null";
    case JsonNode::Kind::Bool: return "truth";
    case JsonNode::Kind::Integer: return "integer";
    case JsonNode::Kind::Float: return "float";
    case JsonNode::Kind::String: return "text";
    case JsonNode::Kind::Array: return "array";
    case JsonNode::Kind::Object: return "object";
    }
    return "?";
}

// The differences of a saved document from its source, one line each.
void diff(const JsonNode &src, const JsonNode &saved, const QString &path, bool allowDrops, QStringList &out)
{
    // A changed kind counts as a difference even if the value is equal, such as 1 written as 1.0.
    // Nothing below this node is compared then, and the texts are cut to 60 characters to keep the
    // line short.
    if (src.kind() != saved.kind()) {
        out << QStringLiteral("%1: %2 became %3 (%4 -> %5)")
                   .arg(path, QLatin1String(kindName(src.kind())), QLatin1String(kindName(saved.kind())),
                        src.toText().left(60), saved.toText().left(60));
        return;
    }
    if (src.isArray()) {
        if (src.count() != saved.count())
            out << QStringLiteral("%1: %2 elements became %3").arg(path).arg(src.count()).arg(saved.count());
        // Goes as far as the shorter array, so a different length is reported once and the shared
        // elements are still compared. An element that is gone is never excused by allowDrops;
        // members inside the elements can be.
        for (int i = 0; i < std::min(src.count(), saved.count()); ++i)
            diff(*src.at(i), *saved.at(i), QStringLiteral("%1[%2]").arg(path).arg(i), allowDrops, out);
        return;
    }
    if (src.isObject()) {
        // The place in the saved object, which moves on when a name matches. The order of members
        // therefore counts: source a, b saved as b, a gives "a: missing or moved", then b matches,
        // and the a left over is "added".
        int j = 0;
        for (int i = 0; i < src.count(); ++i) {
            const JsonNode *s = src.at(i);
            const QString at = path + QLatin1Char('.') + s->name();
            // With left, top, name in the source and just name in the save, j waits at 0 while
            // left and top are passed as droppable defaults, then name meets name. A foreign
            // member in the middle holds j in the same way, so the members after it are reported
            // too.
            if (j < saved.count() && saved.at(j)->name() == s->name()) {
                diff(*s, *saved.at(j), at, allowDrops, out);
                ++j;
            } else if (!(allowDrops && droppable(*s))) {
                out << QStringLiteral("%1: missing or moved").arg(at);
            }
        }
        // What no source member matched is extra in the save, and that is never excused.
        for (; j < saved.count(); ++j)
            out << QStringLiteral("%1.%2: added").arg(path, saved.at(j)->name());
        return;
    }
    // Both nodes are plain values of the same kind here, so their texts decide.
    if (src.toText() != saved.toText())
        out << QStringLiteral("%1: %2 became %3").arg(path, src.toText(), saved.toText());
}

// Paths are cut to the part after the folder, so lists of different folders can be compared. They
// are sorted because QDirIterator promises no order.
QStringList filesIn(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(folder.size());
    out.sort();
    return out;
}

QStringList layoutsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.jui")}, QDir::Files, QDir::Name);
}

// Goes on after a failed file and returns false at the end; a source that is not a folder gives
// false as well.
bool copyFolder(const QString &from, const QString &to)
{
    bool ok = QFileInfo(from).isDir();
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = to + f.mid(from.size());
        // QFile::copy makes no folders and does not write over an existing file, so the folder is
        // made and an old target removed first.
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        // The copy stands before "&& ok", so it is tried even when an earlier one has failed.
        ok = QFile::copy(f, target) && ok;
    }
    return ok;
}

// Every object's members as its writer sees them, by name.
QMap<QString, QByteArray> sceneOf(const TThemeLoader &loader)
{
    // Keyed by name, so of two objects with one name the later counts. An object without a
    // YObjectBase still appears, with an empty view, and its loss would show.
    QMap<QString, QByteArray> out;
    for (QObject *o : loader.Objects()) {
        JsonNode view(JsonNode::Kind::Object);
        if (YObjectBase *yo = GetYObjectBase(o))
            yo->SavePropertys(&view);
        out.insert(o->objectName(), view.toJson(JsonNode::Format::Compact));
    }
    return out;
}

class RoundTrip : public ::testing::Test
{
protected:
    void TearDown() override { SetDesignerBuild(false); }

    // A loader of the designer: edit mode, messages collected.
    std::unique_ptr<TThemeLoader> editLoader()
    {
        // Each loader builds on the same stage root, so the tests let one go before another is put
        // to use there. It takes the designer switch as it stands, so set that before calling.
        auto l = std::make_unique<TThemeLoader>(nullptr, QString(), stage.root, true, 400, 300);
        l->messageSink = [](const QString &) {};
        l->summarySink = [](const QString &) {};
        return l;
    }

    ThemeFixture env;
    ThemeStage stage;
};

TEST_F(RoundTrip, EveryThemeSavedUnchangedGivesItsSourceBack)
{
    struct Theme {
        QString name;
        QString folder;
    };
    const QList<Theme> themes = {
        {"Default", QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default")},
        {"Fixture", ThemeFixture::dataDir() + "Fixture"},
        {"Second", ThemeFixture::dataDir() + "Second"},
        {"WinMade", ThemeFixture::dataDir() + "WinMade"},
    };
    for (const Theme &theme : themes) {
        const QStringList layouts = layoutsIn(theme.folder);
        ASSERT_FALSE(layouts.isEmpty()) << theme.folder.toStdString();
        // The designer and the runtime may show a theme differently, so a scene is compared with a
        // second load in the same mode.
        for (const bool designer : {true, false}) {
            for (const QString &layout : layouts) {
                SCOPED_TRACE((theme.name + " " + layout + (designer ? " designer" : " runtime")).toStdString());
                const QString folder = ThemesPath() + theme.name;
                // A save changes the folder, so every layout and mode starts from a fresh copy of
                // the source.
                QDir(folder).removeRecursively();
                ASSERT_TRUE(copyFolder(theme.folder, folder));
                const QStringList filesBefore = filesIn(folder);
                SetDesignerBuild(designer);
                auto loader = editLoader();
                loader->loadTheme(theme.name, nullptr, nullptr, false, layout);
                // Taken from the untouched source; the scene after the save is measured against
                // it.
                const QMap<QString, QByteArray> scene = sceneOf(*loader);
                QString error;
                if (designer) {
                    ASSERT_TRUE(loader->SaveTheme(&error)) << error.toStdString();
                } else {
                    // Only the designer saves layouts: the runtime shows
                    // what it saved as it showed the source.
                    loader.reset();
                    // The switch changes while no loader is alive: the runtime's goes first, then
                    // the designer loads and saves and goes too, and the last loader is made with
                    // the switch off again.
                    SetDesignerBuild(true);
                    auto saver = editLoader();
                    saver->loadTheme(theme.name, nullptr, nullptr, false, layout);
                    ASSERT_TRUE(saver->SaveTheme(&error)) << error.toStdString();
                    saver.reset();
                    SetDesignerBuild(false);
                    loader = editLoader();
                }
                // What was left out loads back as the same scene.
                loader->loadTheme(theme.name, nullptr, nullptr, false, layout);
                // This backs the members that may be dropped: if a default in the list were wrong,
                // the object would load with another value and its view would differ.
                EXPECT_EQ(sceneOf(*loader), scene);
                loader.reset();
                // Written back to the files that were read, none beside them.
                EXPECT_EQ(filesIn(folder), filesBefore);

                // The source is read from its own folder, not from the copy, which the save has
                // written over. Both modes end in a designer save, so defaults may be missing in
                // either.
                for (const QString &file : {layout, QStringLiteral("theme.vnt")}) {
                    const QString sourceFile = ResolvePathCase(theme.folder + "/" + file);
                    const QString savedFile = ResolvePathCase(folder + "/" + file);
                    auto source = JsonNode::loadFile(sourceFile, &error);
                    ASSERT_TRUE(source) << error.toStdString();
                    auto saved = JsonNode::loadFile(savedFile, &error);
                    ASSERT_TRUE(saved) << error.toStdString();
                    QStringList differences;
                    diff(*source, *saved, file, true, differences);
                    // All differences are gathered first, so one failure shows the whole list.
                    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString();
                }
            }
        }
    }
}

// Loads one theme once in designer mode and leaves the edits to the tests; the base class turns
// the mode off afterwards. The loader is a member here, so it is destroyed before the stage and
// the folders of the base.
class WinMadeEdits : public RoundTrip
{
protected:
    void SetUp() override
    {
        // Comes before the loader is made, so that both the load and the later save run as the
        // designer's.
        SetDesignerBuild(true);
        ASSERT_TRUE(env.install(QStringLiteral("WinMade")));
        loader = editLoader();
        loader->loadTheme(QStringLiteral("WinMade"));
        // The object is called "Title"; finding it as "title" shows that lookup ignores case,
        // which the tests below use as well.
        ASSERT_NE(loader->FindObject(QStringLiteral("title")), nullptr);
    }
    // Null when there is no such object or when it is not a control.
    vt::ui::Control *control(const char *name)
    {
        return qobject_cast<vt::ui::Control *>(loader->FindObject(QString::fromLatin1(name)));
    }
    // Gives back the file as read again from disk, not the document in memory, so the kinds are
    // those a later load would meet. A file that cannot be read gives null, which the callers
    // check.
    std::unique_ptr<JsonNode> save()
    {
        QString error;
        EXPECT_TRUE(loader->SaveTheme(&error)) << error.toStdString();
        return JsonNode::loadFile(ResolvePathCase(CurThemePath() + "layout.jui"));
    }
    // An entry without a name becomes "?", so the others keep their positions in the list.
    static QStringList namesIn(const JsonNode *controls)
    {
        QStringList out;
        for (const auto &c : controls->items())
            out << (c->find("name") ? c->find("name")->toText() : QStringLiteral("?"));
        return out;
    }

    std::unique_ptr<TThemeLoader> loader;
};

TEST_F(WinMadeEdits, ChangesKeepTheKindsAndUnknownEntriesKeepTheirPlace)
{
    // Edits of the designer: a whole font size, a move, an object deleted,
    // one added, the page renamed.
    vt::ui::Control *title = control("Title");
    // Set as the floating 30.0, yet it must be written as the integer 30, the kind the member had.
    ASSERT_TRUE(vt::ui::SetPropertyByPath(title, u"Font.Size", 30.0));
    control("Logo")->setLeft(33);
    delete control("Box");
    // Made in code, so it has no entry in the source to take kinds or order from.
    auto *added = qobject_cast<vt::ui::Control *>(KindRegistry::Create(QStringLiteral("text"), loader.get()));
    ASSERT_NE(added, nullptr);
    added->setName(QStringLiteral("Added"));
    added->setParentControl(loader->pager()->Pages().first());
    // Children are saved front-most first, so the back-most one lands at the end of the list.
    added->sendToBack();
    // A page's name is its key under "pages", so the saved page is looked up as "Main" below.
    loader->pager()->Pages().first()->setName(QStringLiteral("Main"));

    auto doc = save();
    ASSERT_TRUE(doc);
    const JsonNode *page = doc->findPath("layout.pages.Main");
    ASSERT_NE(page, nullptr) << doc->toJson().toStdString();
    const JsonNode *controls = page->find("controls");
    ASSERT_NE(controls, nullptr);
    // The unknown kind stays between its neighbours; the deleted one is gone,
    // the new one is last (the back-most).
    EXPECT_EQ(namesIn(controls), QStringList({"Title", "Radar", "Logo", "Stage", "Added"}));
    // The positions used from here on rest on the order just checked.
    const JsonNode *t = controls->at(0);
    EXPECT_EQ(t->find("font.size")->kind(), JsonNode::Kind::Integer);
    EXPECT_EQ(t->find("font.size")->toInt(), 30);
    // "1e3" would pass for the number 1000; as text from the source it must stay text, letter for
    // letter.
    EXPECT_EQ(t->find("text")->kind(), JsonNode::Kind::String);
    EXPECT_EQ(t->find("text")->toText(), QStringLiteral("1e3"));
    // find takes the dotted name as one member; findPath in the next line steps into
    // "futureMember" for its "a".
    ASSERT_NE(t->find("TextSettings.FontColor"), nullptr);
    ASSERT_NE(t->findPath("futureMember.a"), nullptr);
    EXPECT_EQ(t->findPath("futureMember.a")->toText(), QStringLiteral("[1,2.5,\"x\"]"));
    EXPECT_EQ(t->find("type")->toText(), QStringLiteral("Text")); // as written
    const JsonNode *radar = controls->at(1);
    // The whole entry of the unknown kind is compared, its nested controls included: nothing in it
    // may be dropped, reordered or rewritten.
    EXPECT_EQ(radar->toJson(JsonNode::Format::Compact),
              QByteArray(R"({"type":"weatherRadar","name":"Radar","left":5,"sweep":[1,2,3],)"
                         R"("controls":[{"type":"text","name":"RadarLabel","text":"inside"}]})"));
    const JsonNode *logo = controls->at(2);
    EXPECT_EQ(logo->find("left")->kind(), JsonNode::Kind::Integer);
    EXPECT_EQ(logo->find("left")->toInt(), 33);
    // The backslash and the capitals stay as the source has them, although the picture's path is
    // used on this system too.
    EXPECT_EQ(logo->find("src")->toText(), QStringLiteral("images\\LOGO.png"));
    const JsonNode *fresh = controls->at(4);
    // With no source order to follow, the writer puts type first and name second.
    EXPECT_EQ(fresh->at(0)->name(), QStringLiteral("type"));
    EXPECT_EQ(fresh->at(0)->toText(), QStringLiteral("text"));
    EXPECT_EQ(fresh->at(1)->name(), QStringLiteral("name"));
    // The data source this build does not know stays first, the tool's
    // member of theme.vnt and the script-less layout's actions stay as read.
    const JsonNode *sources = doc->find("dataSource");
    ASSERT_NE(sources, nullptr);
    ASSERT_EQ(sources->count(), 2);
    EXPECT_EQ(sources->at(0)->find("type")->toText(), QStringLiteral("futureSource"));
    // A member the build does not know is kept as well inside a source that it does know.
    EXPECT_NE(sources->at(1)->find("future"), nullptr);
    EXPECT_NE(doc->findPath("actions.unused"), nullptr);
    // The index in brackets picks the first command. Its speed must come back as a float.
    EXPECT_EQ(doc->findPath("actions.spin.commands[0].speed")->kind(), JsonNode::Kind::Float);
    auto info = JsonNode::loadFile(ResolvePathCase(CurThemePath() + "theme.vnt"));
    ASSERT_TRUE(info);
    EXPECT_NE(info->findPath("tool.build"), nullptr);

    // What was saved loads again as the scene that was saved.
    loader->loadTheme(QStringLiteral("WinMade"));
    // The deleted object must not return from the saved file, neither from its own entry nor from
    // what the loader remembers of the source.
    EXPECT_EQ(loader->FindObject(QStringLiteral("box")), nullptr);
    ASSERT_NE(control("Added"), nullptr);
    EXPECT_EQ(control("Logo")->left(), 33);
    EXPECT_EQ(vt::ui::PropertyByPath(control("Title"), u"Font.Size").toDouble(), 30.0);
}

// Two ways for a member to go: a property set back to its default, and an event left empty. Its
// neighbours must not go with it.
TEST_F(WinMadeEdits, AValueBackAtItsDefaultLeavesTheEntryAndActionsChangeInTheirKinds)
{
    vt::ui::Control *title = control("Title");
    title->setOpacity(1.0); // its default: the member goes
    loader->FOnLoad.clear();
    // The theme must have actions, or the save would run without any to write.
    ASSERT_FALSE(loader->actions().empty());
    auto doc = save();
    ASSERT_TRUE(doc);
    // No test step renamed the page here, so it is still found as "Page1"; its first control is
    // the title.
    const JsonNode *t = doc->findPath("layout.pages.Page1.controls[0]");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->find("opacity"), nullptr);
    EXPECT_EQ(doc->find("onLoad"), nullptr);
    // The member beside the dropped one is still there, so the entry lost its opacity and was not
    // written anew without its other members.
    EXPECT_NE(t->find("font.size"), nullptr);
}

} // namespace
