// An author's journeys through the real Quillmark and Vantora, in a private
// X session: controls found by their accessible names, pressed and typed
// into with real pointer and key events, results read from the saved theme
// and from screenshots.
#include "support/Journey.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kDesigner = QStringLiteral("quillmark");
const QString kRuntime = QStringLiteral("vantora");

QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

class AuthorJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.useRuntimeFolder();
        // Vantora's first start would open its gallery over the desktop.
        ASSERT_TRUE(writeFile(dataRoot() + QStringLiteral("settings.ini"),
                              "[Root]\r\nisFirstRun=0\r\n"));
    }

    QString dataRoot() const { return home.path() + QStringLiteral("/Documents/Vantora/"); }
    QString themeFile(const QString &theme, const QString &file) const
    {
        return dataRoot() + QStringLiteral("Themes/") + theme + QLatin1Char('/') + file;
    }

    // Presses the control, failing with the program's controls when it does
    // not show.
    void press(const QString &app, const journey::Query &q, int count = 1)
    {
        const auto r = journey::find(app, q, 20000);
        ASSERT_TRUE(r) << q.name.toStdString() << " not found:\n" << qPrintable(journey::dump(app));
        journey::click(*r, 1, count);
    }
    // Types into a box of a window (its name): a press, everything
    // selected once the window has the keyboard, the text key by key.
    void typeInto(const QString &app, const QString &window, const journey::Query &q, const QString &text)
    {
        press(app, q);
        journey::key(QStringLiteral("ctrl+a"), app, window);
        journey::type(text);
    }

    PrivateHome home;
};

// The default theme: the clock's colour typed into the colour picker and its
// left edge typed into the property panel, saved with Ctrl+S; the files hold
// both and Vantora, started afterwards, shows the clock in that colour at
// its new place.
TEST_F(AuthorJourney, AColourAndAPlaceEditedAndSavedShowInVantora)
{
    {
        journey::Program designer(QStringLiteral(VT_BIN_DIR "/quillmark"), {QStringLiteral("editTheme:Default")},
                                  home.path());
        ASSERT_TRUE(designer.running());
        press(kDesigner, {QStringLiteral("Clock"), QStringLiteral("table cell")});
        press(kDesigner, {QStringLiteral("Font Color"), QStringLiteral("push button")});
        typeInto(kDesigner, QStringLiteral("Select color"), {QStringLiteral("RGBA"), QStringLiteral("text")},
                 QStringLiteral("255,200,0"));
        journey::key(QStringLiteral("Return"));
        // Return kept the colour and closed the picker.
        EXPECT_TRUE(vt_test::waitUntil(
            [] { return !journey::find(kDesigner, {QStringLiteral("RGBA"), QStringLiteral("text")}, 300); }, 10000));
        press(kDesigner, {QStringLiteral("Left"), QStringLiteral("spin button")}, 3);
        journey::key(QStringLiteral("ctrl+a"), kDesigner, journey::DesignerWindow);
        journey::type(QStringLiteral("100"));
        journey::key(QStringLiteral("Tab"));
        journey::key(QStringLiteral("ctrl+s"), QStringLiteral("quillmark"), journey::DesignerWindow);
        const QString layout = themeFile(QStringLiteral("Default"), QStringLiteral("layout.jui"));
        ASSERT_TRUE(vt_test::waitUntil(
            [&] {
                const QString saved = readFile(layout);
                return saved.contains(QStringLiteral("\"left\": 100")) &&
                       saved.contains(QStringLiteral("\"font.color\": \"255,200,0,255\""));
            },
            15000))
            << qPrintable(readFile(layout).left(1500));
    }

    journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path());
    ASSERT_TRUE(vantora.running());
    // The clock's box is 1200 wide from its new left edge at 100 (the theme
    // is 1920 wide, as the screen): its digits, centred in it, end left of
    // the middle of the screen, where the unmoved clock's would lie.
    const QRgb yellow = qRgb(255, 200, 0);
    QImage shot;
    EXPECT_TRUE(vt_test::waitUntil(
        [&] {
            shot = journey::screenshot();
            return journey::pixelsLike(shot, QRect(100, 282, 600, 270), yellow) > 400;
        },
        40000))
        << "the clock is not yellow at its new place";
    EXPECT_LT(journey::pixelsLike(shot, QRect(1000, 282, 560, 270), yellow), 50) << "the clock is still where it was";
}

} // namespace

namespace {

// The middle of the screen as X shows it.
QRgb screenMiddle()
{
    const QImage shot = journey::screenshot();
    return shot.isNull() ? 0 : shot.pixel(shot.width() / 2, shot.height() / 2);
}

bool looksLike(QRgb c, int r, int g, int b)
{
    return std::abs(qRed(c) - r) < 40 && std::abs(qGreen(c) - g) < 40 && std::abs(qBlue(c) - b) < 40;
}

// The designer's window comes to the front (the author clicks it after
// looking at the desktop), or goes away to show the desktop.
void designerWindow(const QString &title, const char *command)
{
    const QString id = journey::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), title})
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                           .value(0);
    ASSERT_FALSE(id.isEmpty()) << title.toStdString();
    journey::xdotool({QString::fromLatin1(command), QStringLiteral("--sync"), id});
    vt_test::pump(800);
}

} // namespace

// The user's desktop shows the theme Home; the theme Edited is opened in the
// designer, previewed on the desktop, and Back brings the user's Home back
// (and keeps it the user's theme).
TEST_F(AuthorJourney, PreviewThenBackShowsTheUsersOwnTheme)
{
    for (const auto &[name, colour] : {std::pair{"Home", "200,0,0,255"}, std::pair{"Edited", "0,0,200,255"}}) {
        const QString theme = QString::fromLatin1(name);
        ASSERT_TRUE(writeFile(themeFile(theme, QStringLiteral("theme.vnt")),
                              QByteArray(R"({"name": ")") + name + R"(", "width": 1920, "height": 1080})"));
        ASSERT_TRUE(writeFile(themeFile(theme, QStringLiteral("layout.jui")),
                              QByteArray(R"({"layout": {"color": ")") + colour +
                                  R"(", "pages": {"main": {"controls": []}}}})"));
    }
    ASSERT_TRUE(writeFile(dataRoot() + QStringLiteral("settings.ini"), "[Root]\r\nisFirstRun=0\r\nThemeName=Home\r\n"));
    journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path());
    ASSERT_TRUE(vt_test::waitUntil([] { return looksLike(screenMiddle(), 200, 0, 0); }, 40000))
        << "the user's theme is not on the desktop";

    journey::Program designer(QStringLiteral(VT_BIN_DIR "/quillmark"), {QStringLiteral("editTheme:Edited")}, home.path());
    press(kDesigner, {QStringLiteral("Preview"), QStringLiteral("push button")});
    EXPECT_TRUE(vt_test::waitUntil([] { return looksLike(screenMiddle(), 0, 0, 200); }, 30000))
        << "the previewed theme is not on the desktop";

    designerWindow(QStringLiteral("Quillmark - Edited"), "windowactivate");
    press(kDesigner, {QStringLiteral("Back"), QStringLiteral("push button")});
    // The design buttons are back.
    EXPECT_TRUE(journey::find(kDesigner, {QStringLiteral("Preview"), QStringLiteral("push button")}, 10000));
    designerWindow(QStringLiteral("Quillmark - Edited"), "windowminimize");
    EXPECT_TRUE(vt_test::waitUntil([] { return looksLike(screenMiddle(), 200, 0, 0); }, 30000))
        << "Back did not bring the user's theme back";
    EXPECT_TRUE(readFile(dataRoot() + QStringLiteral("settings.ini")).contains(QStringLiteral("ThemeName=Home")));
}

// A ratio switch with an unsaved edit: the save question comes first;
// Cancel keeps the layout and the edit unsaved, Yes saves the edit into the
// layout it was made in and then shows the other ratio's layout.
TEST_F(AuthorJourney, ARatioSwitchAsksTheSaveQuestionFirst)
{
    journey::Program designer(QStringLiteral(VT_BIN_DIR "/quillmark"), {QStringLiteral("editTheme:Default")},
                              home.path());
    press(kDesigner, {QStringLiteral("Clock"), QStringLiteral("table cell")});
    press(kDesigner, {QStringLiteral("Left"), QStringLiteral("spin button")}, 3);
    journey::key(QStringLiteral("ctrl+a"), kDesigner, journey::DesignerWindow);
    journey::type(QStringLiteral("100"));
    journey::key(QStringLiteral("Tab"));
    const QString layout = themeFile(QStringLiteral("Default"), QStringLiteral("layout.jui"));
    const QString before = readFile(layout);
    ASSERT_FALSE(before.contains(QStringLiteral("\"left\": 100")));

    for (const QString &answer : {QStringLiteral("Cancel"), QStringLiteral("Yes")}) {
        SCOPED_TRACE(answer.toStdString());
        press(kDesigner, {QStringLiteral("re:^Screen ratio 16:9"), QStringLiteral("combo box")});
        press(kDesigner, {QStringLiteral("re:^Screen ratio 21:9"), QStringLiteral("")});
        const auto button = journey::find(kDesigner, {answer, QStringLiteral("push button")}, 15000);
        ASSERT_TRUE(button) << "no save question:\n" << qPrintable(journey::dump(kDesigner));
        journey::click(*button);
        if (answer == QLatin1String("Cancel")) {
            vt_test::pump(1000);
            EXPECT_EQ(readFile(layout), before) << "Cancel saved";
            EXPECT_TRUE(journey::find(kDesigner, {QStringLiteral("re:^Screen ratio 16:9"), QStringLiteral("combo box")},
                                      5000))
                << "Cancel switched the layout";
            EXPECT_EQ(journey::text(kDesigner, {QStringLiteral("Left"), QStringLiteral("spin button")}),
                      QStringLiteral("100"))
                << "the edit was dropped";
        } else {
            EXPECT_TRUE(vt_test::waitUntil([&] { return readFile(layout).contains(QStringLiteral("\"left\": 100")); },
                                           10000))
                << "Yes did not save the edit";
            EXPECT_TRUE(journey::find(kDesigner, {QStringLiteral("re:^Screen ratio 21:9"), QStringLiteral("combo box")},
                                      15000))
                << "the other ratio's layout is not shown";
        }
    }
}
