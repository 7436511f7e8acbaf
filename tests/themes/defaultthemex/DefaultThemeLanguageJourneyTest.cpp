// A new user's first start of the real program under a Chinese and under an
// English locale: the gallery is closed with the pointer, the default theme
// installed for that user speaks the interface's language, and its date line
// is drawn on the desktop. The screenshots are kept for a person to look at.
#include "support/Journey.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kApp = QStringLiteral("vantora");

// Pixels in the rectangle clearly brighter than the night sky behind texts.
int inkIn(const QImage &shot, const QRect &r)
{
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(shot.pixel(x, y)) > 150)
                ++ink;
    return ink;
}

TEST(DefaultThemeLanguageJourney, TheFirstStartShowsTheThemeInTheLocalesLanguage)
{
    const struct
    {
        const char *locale;
        const char *cancel;      // the gallery's button, in the interface language
        const char *dateLineWord; // a word of the installed theme's date line
        const char *foreignWord;  // a word the installed theme must not hold
    } cases[] = {{"zh_CN.UTF-8", "取消", "星期", "Memory"}, {"C.UTF-8", "Cancel", "WeekEn", "农历"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        PrivateHome home;
        home.useRuntimeFolder();
        QProcessEnvironment locale;
        locale.insert(QStringLiteral("LANG"), QLatin1String(c.locale));
        locale.insert(QStringLiteral("LC_ALL"), QLatin1String(c.locale));
        journey::Program vantora(QStringLiteral(VT_BIN_DIR "/vantora"), {}, home.path(), locale);
        ASSERT_TRUE(vantora.running());

        const auto cancel =
            journey::find(kApp, {QString::fromUtf8(c.cancel), QStringLiteral("push button")}, 30000);
        ASSERT_TRUE(cancel) << qPrintable(journey::dump(kApp));
        journey::click(*cancel);
        vt_test::pump(2000);

        const QString theme = home.path() + QStringLiteral("/Documents/Vantora/Themes/Default/");
        QFile layout(theme + QStringLiteral("layout.jui"));
        ASSERT_TRUE(layout.open(QIODevice::ReadOnly)) << layout.fileName().toStdString();
        const QString text = QString::fromUtf8(layout.readAll());
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.dateLineWord)));
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.foreignWord)));

        const QImage shot = journey::screenshot();
        ASSERT_FALSE(shot.isNull());
        const QString kept = QStringLiteral(VT_BIN_DIR "/../tests/defaultthemex/");
        QDir().mkpath(kept);
        shot.save(kept + QString::fromLatin1(c.locale) + QStringLiteral(".png"));
        // The date line (1920 x 1080 design, this screen) is drawn.
        EXPECT_GT(inkIn(shot, QRect(360, 588, 1200, 62)), 300);
        EXPECT_TRUE(vantora.running());
    }
}

} // namespace
