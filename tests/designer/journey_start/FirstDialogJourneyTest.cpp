// The program's very first window: quillmark started without a theme name
// asks for a new theme at once, while the window manager is still putting
// the main window on the screen. The dialog must be where the toolkit (and
// so a screen reader) says it is, every time: its OK is found over the
// accessibility bus and clicked with the real pointer, start after start.
#include "support/Journey.h"
#include "support/PrivateHome.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using journey::Query;

const QString App = QStringLiteral("quillmark");

// The control once it stays where it was a moment before, inside its window.
std::optional<QRect> settled(const QString &window, const Query &q)
{
    Query inside = q;
    inside.within = window;
    std::optional<QRect> last;
    std::optional<QRect> found;
    vt_test::waitUntil(
        [&] {
            const std::optional<QRect> w = journey::find(App, {window, QStringLiteral("dialog")}, 2000);
            const std::optional<QRect> r = journey::find(App, inside, 2000);
            const bool same = r && last && *r == *last;
            last = r;
            if (w && r && w->contains(*r) && same)
                found = r;
            return found.has_value();
        },
        20000);
    return found;
}

TEST(FirstDialogJourney, OkOfTheNewThemeDialogTakesAClickAtEveryStart)
{
    // The fault showed in about one start of four: eight starts in a row.
    for (int start = 1; start <= 8; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        PrivateHome home;
        home.useRuntimeFolder();
        journey::Program designer(QStringLiteral(VT_BIN_DIR "/quillmark"), {}, home.path());
        ASSERT_TRUE(designer.running());
        ASSERT_TRUE(journey::find(App, {QStringLiteral("New Theme"), QStringLiteral("dialog")}, 60000))
            << "the New Theme dialog did not show";
        const std::optional<QRect> ok = settled(QStringLiteral("New Theme"), {QStringLiteral("OK"), QStringLiteral("push button")});
        ASSERT_TRUE(ok) << "no OK in the New Theme dialog\n" << journey::dump(App).toStdString();
        std::cerr << "start " << start << ": OK at " << ok->x() << "," << ok->y() << "\n";
        journey::click(*ok);
        const bool closed = vt_test::waitUntil(
            [&] { return !journey::find(App, {QStringLiteral("New Theme"), QStringLiteral("dialog")}, 300); }, 10000);
        if (!closed) {
            const QString shot = QStringLiteral(VT_BIN_DIR "/../tests/journey_start_failure.png");
            journey::screenshot().save(shot);
            FAIL() << "the click on OK missed the button (screen: " << shot.toStdString() << ")";
        }
        // The theme under the offered name was made and opened.
        EXPECT_TRUE(journey::find(App, {QStringLiteral("DataSource"), QStringLiteral("page tab")}, 60000))
            << "the designer did not open the new theme";
        EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/Documents/Vantora/Themes/NewTheme")).isDir());
        designer.stop();
    }
}

} // namespace
