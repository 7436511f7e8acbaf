// A downloaded theme whose config.ini is a link to a file of the user's
// (~/.profile), shown by the real vantora and saved by the real quillmark
// with Ctrl+S in a private X session: the user's file stays as it was and
// the log tells why. And a layout cut short is not replaced by Save: the
// designer says so in a message box and the file keeps its bytes.
#include "support/Journey.h"
#include "support/PrivateHome.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QByteArray kVnt = R"({"name":"Linked","width":1920,"height":1080,"ratio":"16:9"})";
// It stores a setting as it loads: no click is needed for the write.
const QByteArray kLayout = R"({"onLoad":"store","layout":{"color":"20,40,90,255","pages":{"page1":{"controls":[
 {"type":"text","name":"hello","left":600,"top":400,"width":700,"height":200,"text":"Linked config",
  "font.size":72,"font.color":"255,255,255,255"}]}}},
 "actions":{"store":{"enabled":true,"commands":[
  {"cmd":"changeProperty","target":"hello","property":"Opacity","value":"0.6","autoSave":true}]}}})";
const QByteArray kSecret = "export SECRET=mine\n";

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

class LinkedThemeJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.useRuntimeFolder();
        profile = home.path() + QStringLiteral("/.profile");
        const QString root = home.path() + QStringLiteral("/Documents/Vantora/");
        theme = root + QStringLiteral("Themes/Linked/");
        ASSERT_TRUE(WriteTestFile(profile, kSecret));
        ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("theme.vnt"), kVnt));
        ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("layout.jui"), kLayout));
        // As the theme came: the link climbs from Themes/Linked to the home.
        ASSERT_TRUE(QFile::link(QStringLiteral("../../../../.profile"), theme + QStringLiteral("config.ini")));
        ASSERT_EQ(QFileInfo(theme + QStringLiteral("config.ini")).canonicalFilePath(),
                  QFileInfo(profile).canonicalFilePath());
        ASSERT_TRUE(WriteTestFile(root + QStringLiteral("settings.ini"),
                                  "[Root]\r\nThemeName=Linked\r\nisFirstRun=0\r\n"));
    }
    void expectMyFileUntouched() const
    {
        EXPECT_EQ(ReadTestFile(profile), kSecret);
        EXPECT_TRUE(QFileInfo(theme + QStringLiteral("config.ini")).isSymLink());
    }
    // Quillmark with the theme open, its tree showing the theme.
    void openInDesigner(std::unique_ptr<journey::Program> &quillmark) const
    {
        quillmark = std::make_unique<journey::Program>(QStringLiteral(VT_BIN_DIR "/quillmark"),
                                                       QStringList{QStringLiteral("editTheme:Linked")}, home.path());
        ASSERT_TRUE(journey::find(QStringLiteral("quillmark"), {QStringLiteral("Theme - Linked")}, 40000))
            << journey::dump(QStringLiteral("quillmark")).toStdString();
    }

    PrivateHome home;
    QString profile, theme;
};

TEST_F(LinkedThemeJourney, ShownAndSavedTheFileBehindTheLinkStaysAsItWas)
{
    journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path());
    ASSERT_TRUE(vt_test::waitUntil(
        [&] {
            const QString log = vantora.errorText();
            return log.contains(QLatin1String("config.ini")) && log.contains(QLatin1String("is a link"));
        },
        30000))
        << vantora.errorText().toStdString();
    // The theme shows (its background), with the setting applied in memory.
    EXPECT_TRUE(vt_test::waitUntil([] { return near(journey::screenshot().pixelColor(40, 40), QColor(20, 40, 90)); },
                                   15000))
        << qPrintable(journey::screenshot().pixelColor(40, 40).name());
    expectMyFileUntouched();

    const QDateTime before = QFileInfo(theme + QStringLiteral("layout.jui")).lastModified();
    std::unique_ptr<journey::Program> quillmark;
    openInDesigner(quillmark);
    journey::key(QStringLiteral("ctrl+s"), QStringLiteral("quillmark"), QStringLiteral("re:^Quillmark - Linked"));
    EXPECT_TRUE(vt_test::waitUntil(
        [&] { return QFileInfo(theme + QStringLiteral("layout.jui")).lastModified() != before; }, 15000))
        << "Ctrl+S saved nothing";
    expectMyFileUntouched();
    // The runtime switching away (its store saved) leaves it alone too.
    vantora.stop();
    expectMyFileUntouched();
}

TEST_F(LinkedThemeJourney, ALayoutCutShortIsNotReplacedBySave)
{
    const QByteArray cut = kLayout.left(kLayout.size() / 2);
    ASSERT_TRUE(WriteTestFile(theme + QStringLiteral("layout.jui"), cut));
    std::unique_ptr<journey::Program> quillmark;
    openInDesigner(quillmark);
    journey::key(QStringLiteral("ctrl+s"), QStringLiteral("quillmark"), QStringLiteral("re:^Quillmark - Linked"));
    const std::optional<QRect> box =
        journey::find(QStringLiteral("quillmark"), {QStringLiteral("re:not read whole")}, 15000);
    EXPECT_TRUE(box) << journey::dump(QStringLiteral("quillmark")).toStdString();
    EXPECT_EQ(ReadTestFile(theme + QStringLiteral("layout.jui")), cut);
    // OK closes the message (its box is titled with the program's name);
    // the theme stays open, the file as it was.
    journey::key(QStringLiteral("Return"), QStringLiteral("quillmark"), QStringLiteral("Quillmark"));
    EXPECT_TRUE(quillmark->running());
    EXPECT_EQ(ReadTestFile(theme + QStringLiteral("layout.jui")), cut);
    expectMyFileUntouched();
}

} // namespace
