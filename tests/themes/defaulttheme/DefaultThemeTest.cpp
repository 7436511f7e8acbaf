// The shipped default theme, installed into an empty data root and loaded the
// way the program does it: it loads without a problem, every binding names a
// real label and every event a real action, its fonts cover what it shows,
// its menu, setting page, script and animations are wired, and it leaves the
// screen to the background picture and the desktop's icons; all of that under
// an English and under a Chinese interface, each of which gets the theme's own
// words in its language.
#include "datasources/DataSource.h"
#include "datasources/DateTimeData.h"
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/ScreenInfo.h"
#include "foundation/ThemeFonts.h"
#include "platform/ui/Control.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/SubObjects.h"
#include "platform/ui/TextLayout.h"
#include "scene/Actions.h"
#include "scene/KindRegistry.h"
#include "scene/ScaleEffect.h"
#include "scene/YControlBase.h"
#include "scene/controls/VtControls.h"
#include "scene/controls/VtViewPager.h"
#include "scene/kinds/YRectangleBase.h"
#include "scene/lua/LuaEngine.h"
#include "support/ThemeFixture.h"
#include "themes/ProgramConfig.h"
#include "themes/SettingPage.h"
#include "themes/ThemeLoader.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

using namespace vt::scene;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Starts the configuration from the build's program folder on an empty data
// root whose settings choose the interface language, as a user's would.
void LoadCfgWithLanguage(const QString &langName)
{
    InitPaths();
    SetExePath(QStringLiteral(VT_BIN_DIR "/"));
    SetDesignerBuild(false);
    ASSERT_TRUE(WriteTestFile(ChooseDataRootPath() + QStringLiteral("settings.ini"),
                              "[Root]\r\nLangName=" + langName.toUtf8() + "\r\n"));
    LoadCfg();
}

// The program's start on an empty data root, in the interface language of
// the parameter: the configuration installs the shipped default theme, and a
// run-mode loader on a screen-sized root shows it.
class DefaultThemeTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        LoadCfgWithLanguage(QString::fromLatin1(GetParam()));
        ApplyScreenSize(kWidth, kHeight);
        stage = std::make_unique<ThemeStage>(kWidth, kHeight);
        stage->loader->loadTheme(ThemeName);
        // Fresh labels from every source, as after their first tick.
        for (TvtDataSource *source : stage->loader->DataSources())
            source->ForceRefresh();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        stage.reset();
        SettingIni().close();
        ResetLang();
    }
    static bool chinese() { return QByteArray(GetParam()).startsWith("zh"); }

    QObject *find(const char *name) const { return stage->loader->FindObject(QString::fromLatin1(name)); }
    vt::ui::Control *control(const char *name) const { return qobject_cast<vt::ui::Control *>(find(name)); }
    QList<TvtText *> texts() const
    {
        QList<TvtText *> list;
        for (QObject *o : stage->loader->Objects())
            if (auto *t = qobject_cast<TvtText *>(o))
                list << t;
        return list;
    }
    // Lets timers and animations run for a while.
    static void runFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void runAction(const char *name) { stage->loader->DoAction(stage->loader.get(), QString::fromLatin1(name)); }

    PrivateHome home;
    std::unique_ptr<ThemeStage> stage;
};

// "C" is how the end-to-end test and most servers run: English.
INSTANTIATE_TEST_SUITE_P(Languages, DefaultThemeTest, ::testing::Values("C", "zh_CN"),
                         [](const ::testing::TestParamInfo<const char *> &language) {
                             return std::string(language.param);
                         });

QStringList tagKeys(const QString &text)
{
    QStringList keys;
    static const QRegularExpression tag(QStringLiteral("\\$\\{([^}]*)\\}"));
    for (auto it = tag.globalMatch(text); it.hasNext();)
        keys << it.next().captured(1).trimmed();
    return keys;
}

// The action names an object's events run (onClick, onMouseEnter ...).
QStringList eventActions(QObject *obj)
{
    QStringList names;
    YObjectBase *b = GetYObjectBase(obj);
    if (!b)
        return names;
    for (const QString &event : b->Events()) {
        const QString property = event.left(1).toUpper() + event.mid(1);
        const QString action = b->property(property.toLatin1().constData()).toString().trimmed();
        if (!action.isEmpty())
            names << action;
    }
    return names;
}

TEST_P(DefaultThemeTest, InstallsIntoAnEmptyDataRootAndLoadsWithoutAProblem)
{
    EXPECT_EQ(ThemeName, QStringLiteral("Default"));
    EXPECT_TRUE(QFileInfo::exists(ThemesPath() + QStringLiteral("Default/theme.vnt")));
    EXPECT_TRUE(QFileInfo::exists(ThemesPath() + QStringLiteral("Default/script.lua")));
    EXPECT_TRUE(stage->messages.isEmpty()) << stage->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(stage->loader->LoadMessages().isEmpty()) << stage->loader->LoadMessages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stage->loader->CurThemeName(), QStringLiteral("Default"));
    EXPECT_FLOAT_EQ(stage->loader->winScale(), 1.0f);
    ASSERT_NE(stage->loader->lua(), nullptr);

    // Two pages that the user drags between, the first shown first.
    TvtViewPager *pager = stage->loader->pager();
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->PageCount(), 2);
    EXPECT_TRUE(pager->IsPageScroll());
    EXPECT_TRUE(pager->IsCanDragPage());
    EXPECT_EQ(pager->PageIndex(), 0);
    EXPECT_NE(find("Clock"), nullptr);
    EXPECT_NE(find("DayCard"), nullptr);
}

TEST_P(DefaultThemeTest, EveryBindingShowsARealLabelInAFontThatHasItsCharacters)
{
    const QStringList registered = PrivateFontList();
    QSet<QString> families;
    for (const QString &line : registered)
        families << line.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(families, (QSet<QString>{QStringLiteral("Vantora Clock"), QStringLiteral("Vantora Sans"),
                                       QStringLiteral("Vantora Hei")}));

    int bound = 0;
    for (TvtText *t : texts()) {
        SCOPED_TRACE(t->objectName().toStdString());
        YObjectBase *b = GetYObjectBase(t);
        ASSERT_NE(b, nullptr);
        for (const QString &key : tagKeys(b->GetBindingDataSource())) {
            EXPECT_TRUE(stage->loader->labels().contains(key.toLower())) << "no label " << key.toStdString();
            ++bound;
        }
        EXPECT_FALSE(t->text().contains(QStringLiteral("${"))) << t->text().toStdString();

        // The family is one of the theme's own and is what Qt draws with.
        const QString family = t->font()->family();
        EXPECT_TRUE(families.contains(family)) << family.toStdString();
        EXPECT_EQ(QFontInfo(t->font()->toQFont()).family(), family);
        // What the computer reports (its name, processor) may hold anything;
        // the theme's own words and the date labels must be in the font.
        if (b->GetBindingDataSource().contains(QStringLiteral("${System.")))
            continue;
        const QRawFont raw = QRawFont::fromFont(t->font()->toQFont());
        for (QChar c : t->text()) {
            if (!c.isSpace()) {
                EXPECT_TRUE(raw.supportsCharacter(c)) << "no glyph for U+" << std::hex << int(c.unicode());
            }
        }
    }
    EXPECT_GT(bound, 30);
}

TEST_P(DefaultThemeTest, TheChineseFontHasEveryCharacterOfACenturyOfCalendarLabels)
{
    TvtText *line = qobject_cast<TvtText *>(find("LunarLine"));
    ASSERT_NE(line, nullptr);
    const QRawFont raw = QRawFont::fromFont(line->font()->toQFont());
    ASSERT_TRUE(raw.isValid());
    // The labels this font shows, and the theme's own words around them.
    const QStringList shown = {QStringLiteral("YearLunar"), QStringLiteral("MonthLunar"),
                               QStringLiteral("DayLunar"),  QStringLiteral("WeekCn"),
                               QStringLiteral("Jieqi"),     QStringLiteral("LunarAnimal")};
    QSet<QChar> missing;
    auto check = [&](const QString &text) {
        for (QChar c : text)
            if (!c.isSpace() && !raw.supportsCharacter(c))
                missing << c;
    };
    for (TvtText *t : texts())
        if (t->font()->family() == line->font()->family())
            check(GetYObjectBase(t)->GetBindingDataSource().remove(QRegularExpression(QStringLiteral("\\$\\{[^}]*\\}"))));

    DateTimeLabels labels;
    DateTimeSettings settings;
    settings.timeZoneOffset = 8;
    QDateTime day(QDate(1950, 1, 1), QTime(12, 0), Qt::UTC);
    labels.setClock([&day] { return day; });
    const QDate end(2060, 12, 31);
    int days = 0;
    for (; day.date() <= end; day = day.addDays(1), ++days)
        labels.update(settings, [&](const QString &key, const QString &value) {
            if (shown.contains(key))
                check(value);
        });
    EXPECT_GT(days, 40000);
    QString list;
    for (QChar c : missing)
        list += c;
    EXPECT_TRUE(missing.isEmpty()) << "missing: " << list.toStdString();
}

TEST_P(DefaultThemeTest, EveryEventMenuItemAndCommandReachesSomethingReal)
{
    QSet<QString> actions;
    for (const auto &a : stage->loader->actions()) {
        EXPECT_TRUE(a->enabled) << a->name.toStdString();
        actions << a->name;
    }
    QStringList used = {stage->loader->FOnLoad};
    for (QObject *o : stage->loader->Objects())
        used << eventActions(o);
    for (TvtDataSource *source : stage->loader->DataSources())
        used << eventActions(source);
    YControlBase *clock = GetYControlBase(find("Clock"));
    ASSERT_NE(clock, nullptr);
    QStringList menu;
    for (TYMenuItem *item : clock->miList()) {
        menu << item->Text;
        used << item->OnClick;
    }
    const QStringList items =
        chinese() ? QStringList{QStringLiteral("时钟设置"), QStringLiteral("下一页"), QStringLiteral("上一页")}
                  : QStringList{QStringLiteral("Clock settings"), QStringLiteral("Next page"),
                                QStringLiteral("Previous page")};
    EXPECT_EQ(menu, items);
    for (const QString &name : used)
        EXPECT_TRUE(actions.contains(name)) << "no action " << name.toStdString();

    // Every command aims at the theme or at an object of the theme, and a
    // script command at a function of the script.
    for (const auto &a : stage->loader->actions())
        for (const auto &c : a->commands) {
            SCOPED_TRACE((a->name + QLatin1Char('/') + c->cmd).toStdString());
            if (c->cmd.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0) {
                EXPECT_TRUE(stage->loader->lua()->FunctionExists(c->target)) << c->target.toStdString();
            } else if (c->target.compare(QLatin1String("global"), Qt::CaseInsensitive) != 0) {
                EXPECT_NE(stage->loader->GetCmdIntfObj(c->target), nullptr) << c->target.toStdString();
            }
        }

    // The setting page shows the date-and-time source.
    ASSERT_EQ(SettingPageList().size(), 1u);
    EXPECT_NE(stage->loader->GetDSbyName(SettingPageList().front()->Datasource), nullptr);
}

TEST_P(DefaultThemeTest, MenuItemsTurnPagesAndOpenTheClockSettings)
{
    TvtViewPager *pager = stage->loader->pager();
    ASSERT_NE(pager, nullptr);
    runAction("goPage2");
    EXPECT_EQ(pager->PageIndex(), 1);
    runAction("goPage1");
    EXPECT_EQ(pager->PageIndex(), 0);

    QString shown;
    QTimer::singleShot(200, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            shown = w->windowTitle();
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        }
    });
    runAction("clockSettings");
    EXPECT_FALSE(shown.isNull()) << "no settings dialog";
}

TEST_P(DefaultThemeTest, TheScriptGreetsFillsTheMonthAndDrivesTheBars)
{
    const QStringList greetings =
        chinese() ? QStringList{QStringLiteral("早上好"), QStringLiteral("下午好"), QStringLiteral("晚上好"),
                                QStringLiteral("夜深了")}
                  : QStringList{QStringLiteral("Good morning"), QStringLiteral("Good afternoon"),
                                QStringLiteral("Good evening"), QStringLiteral("Good night")};
    EXPECT_TRUE(greetings.contains(control("Greeting")->property("Text").toString()));

    const QDate today = QDate::currentDate();
    int filled = 0;
    QString todayCell;
    for (int n = 1; n <= 42; ++n) {
        const QString text = control(QStringLiteral("Cell%1").arg(n).toLatin1().constData())->property("Text").toString();
        if (!text.isEmpty())
            ++filled;
        if (text == QString::number(today.day()))
            todayCell = QStringLiteral("Cell%1").arg(n);
    }
    EXPECT_EQ(filled, today.daysInMonth());
    // Monday first: the first of the month sits in its weekday's column.
    const int firstColumn = QDate(today.year(), today.month(), 1).dayOfWeek();
    EXPECT_EQ(control(QStringLiteral("Cell%1").arg(firstColumn).toLatin1().constData())->property("Text").toString(),
              QStringLiteral("1"));
    vt::ui::Control *mark = control("TodayMark");
    ASSERT_FALSE(todayCell.isEmpty());
    EXPECT_TRUE(mark->isControlVisible());
    const QRectF cell = control(todayCell.toLatin1().constData())->boundsRect();
    EXPECT_NEAR(mark->boundsRect().center().x(), cell.center().x(), 1.0);

    // A bar is never longer than its track.
    for (const char *pair : {"Seconds", "Cpu", "Mem", "Year"}) {
        const QByteArray fill = QByteArray(pair) + "Fill", track = QByteArray(pair) + "Track";
        EXPECT_LE(control(fill)->width(), control(track)->width()) << pair;
    }
    EXPECT_GT(control("YearFill")->width(), 0);

    // The days to the next solar term, in the theme's words, stay shown
    // after the date source has ticked again and told its bound texts: a
    // source writes its bound texts after the script's tick has run.
    for (int tick = 0; tick < 2; ++tick) {
        for (TvtDataSource *source : stage->loader->DataSources())
            source->ForceRefresh();
        QCoreApplication::processEvents();
    }
    static const QRegularExpression english(QStringLiteral("\\S+ (in \\d+ days|tomorrow)"));
    static const QRegularExpression chineseDays(QStringLiteral("\\S+\\[\\d+天\\]"));
    for (const char *line : {"LunarLine", "BackTerm"}) {
        const QString shown = control(line)->property("Text").toString();
        if (chinese())
            EXPECT_TRUE(chineseDays.match(shown).hasMatch()) << line << ": " << shown.toStdString();
        else
            EXPECT_TRUE(english.match(shown).hasMatch() && !shown.contains(QStringLiteral("天")))
                << line << ": " << shown.toStdString();
    }
}

TEST_P(DefaultThemeTest, ClicksAndHoverAnimateTheirObjects)
{
    // The clock gives when pressed and springs back a little larger.
    vt::ui::Control *clock = control("Clock");
    const QPointF onClock = clock->mapToScene(clock->localRect().center());
    stage->scene.handleMouseMove(onClock, {});
    stage->scene.handleMouseDown(onClock, vt::ui::MouseButton::Left, {});
    stage->scene.handleMouseUp(onClock, vt::ui::MouseButton::Left, {});
    runFor(600);
    TScaleEffect *scale = clock->findChild<TScaleEffect *>();
    ASSERT_NE(scale, nullptr);
    EXPECT_NEAR(scale->Size(), 103.0, 0.5);

    // The system card shows its details through a transition and turns its
    // arrow; a second click hides them again.
    vt::ui::Control *details = control("SysDetails");
    EXPECT_FALSE(details->isControlVisible());
    runAction("toggleDetails");
    runFor(800);
    EXPECT_TRUE(details->isControlVisible());
    EXPECT_NEAR(control("Chevron")->rotationAngle(), 180.0, 0.5);
    runAction("toggleDetails");
    runFor(800);
    EXPECT_FALSE(details->isControlVisible());

    // The day card turns over to its back and ends facing the user.
    auto *card = qobject_cast<TVtLayer3D *>(find("DayCard"));
    ASSERT_NE(card, nullptr);
    runAction("flipCard");
    runFor(900);
    EXPECT_FALSE(control("FrontFace")->isControlVisible());
    EXPECT_TRUE(control("BackFace")->isControlVisible());
    EXPECT_NEAR(card->RotationAngle()->y(), 0.0, 0.5);
    runAction("flipCard");
    runFor(900);
    EXPECT_TRUE(control("FrontFace")->isControlVisible());
    EXPECT_FALSE(control("BackFace")->isControlVisible());
}

TEST_P(DefaultThemeTest, DraggingOverTheDateShowsTheSecondPageAndBack)
{
    // The texts let the mouse through, so a drag that starts on the date
    // line moves the pages.
    TvtViewPager *pager = stage->loader->pager();
    vt::ui::Control *date = control("DateLine");
    const QPointF start = date->mapToScene(date->localRect().center());
    auto drag = [&](double dx) {
        stage->scene.handleMouseDown(start, vt::ui::MouseButton::Left, {});
        for (int step = 1; step <= 8; ++step)
            stage->scene.handleMouseMove(start + QPointF(dx * step / 8, 0), {});
        stage->scene.handleMouseUp(start + QPointF(dx, 0), vt::ui::MouseButton::Left, {});
        runFor(1000);
    };
    drag(-700);
    EXPECT_EQ(pager->PageIndex(), 1);
    drag(700);
    EXPECT_EQ(pager->PageIndex(), 0);
}

TEST_P(DefaultThemeTest, OtherScreenShapesGetALayoutThatFitsThem)
{
    EXPECT_EQ(CurLayoutFileName, QStringLiteral("layout.jui"));
    struct Screen {
        int width, height;
        const char *layout;
    };
    const Screen screens[] = {
        {1366, 768, "layout.jui"},           {1920, 1200, "layout_1920x1200.jui"},
        {1600, 1200, "layout_1600x1200.jui"}, {1280, 1024, "layout_1600x1200.jui"},
        {2560, 1080, "layout_2560x1080.jui"}, {3440, 1440, "layout_2560x1080.jui"},
    };
    for (const Screen &s : screens) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(s.width).arg(s.height).toStdString());
        ApplyScreenSize(s.width, s.height);
        stage->root->setWidth(s.width);
        stage->root->setHeight(s.height);
        TThemeLoader other(nullptr, QString(), stage->root, false, s.width, s.height);
        other.messageSink = [this](const QString &m) { stage->messages << m; };
        other.loadTheme(QStringLiteral("Default"));
        EXPECT_EQ(CurLayoutFileName, QString::fromLatin1(s.layout));
        EXPECT_TRUE(other.LoadMessages().isEmpty());
        // Every object of every page lies on the screen.
        const QRectF screen = QRectF(0, 0, s.width, s.height).adjusted(-1, -1, 1, 1);
        for (TvtPage *page : other.pager()->Pages())
            for (vt::ui::Control *c : page->controls()) {
                const QRectF r = c->boundsRect();
                EXPECT_TRUE(screen.contains(r.topLeft()) && screen.contains(r.bottomRight()))
                    << c->name().toStdString();
            }
    }
    EXPECT_TRUE(stage->messages.isEmpty()) << stage->messages.join(QLatin1Char('\n')).toStdString();
}

// Where the glyphs of a text land in its box's coordinates, as the text
// control draws them: each line measured by its own ink.
QRectF inkOf(const vt::ui::Text &t, const vt::ui::TextLines &lines, const QFont &font)
{
    const QFontMetricsF fm(font);
    const QRectF box = t.localRect();
    qreal y = box.top();
    if (t.vertTextAlign() == vt::ui::TextAlign::Center)
        y += (box.height() - lines.height()) / 2;
    else if (t.vertTextAlign() == vt::ui::TextAlign::Trailing)
        y = box.bottom() - lines.height();
    QRectF ink;
    for (const QString &line : lines.lines) {
        const qreal w = fm.horizontalAdvance(line);
        qreal x = box.left();
        if (t.horzTextAlign() == vt::ui::TextAlign::Center)
            x += (box.width() - w) / 2;
        else if (t.horzTextAlign() == vt::ui::TextAlign::Trailing)
            x = box.right() - w;
        const QRectF glyphs = fm.tightBoundingRect(line).translated(x, y + lines.ascent);
        if (!line.trimmed().isEmpty())
            ink = ink.isNull() ? glyphs : ink.united(glyphs);
        y += lines.lineHeight;
    }
    return ink;
}

TEST_P(DefaultThemeTest, TextsFitTheirBoxesAtEveryScreenSize)
{
    struct Screen
    {
        int width, height;
    } screens[] = {{1920, 1080}, {1366, 768}, {1280, 1024}, {3840, 2160}};
    for (const Screen &s : screens) {
        const std::string size = QStringLiteral("%1x%2").arg(s.width).arg(s.height).toStdString();
        SCOPED_TRACE(size);
        ApplyScreenSize(s.width, s.height);
        ThemeStage screen(s.width, s.height);
        screen.loader->loadTheme(ThemeName);
        for (TvtDataSource *source : screen.loader->DataSources())
            source->ForceRefresh();
        QCoreApplication::processEvents();
        const float scale = screen.loader->winScale();
        // The round page dots stay round.
        for (const char *dot : {"Dot11", "Dot12", "Dot21", "Dot22"}) {
            auto *c = qobject_cast<vt::ui::Control *>(screen.loader->FindObject(QLatin1String(dot)));
            auto *r = qobject_cast<YRectangleBase *>(GetYObjectBase(c));
            ASSERT_TRUE(c && r) << dot;
            EXPECT_NEAR(c->width(), c->height(), 0.01) << dot;
            EXPECT_NEAR(r->xRadius() * 2, c->width(), 0.5) << dot;
            EXPECT_NEAR(r->yRadius() * 2, c->height(), 0.5) << dot;
        }
        QMap<vt::ui::Control *, QList<TvtText *>> cards;
        for (QObject *o : screen.loader->Objects()) {
            auto *t = qobject_cast<TvtText *>(o);
            if (!t || t->text().trimmed().isEmpty())
                continue;
            const QFont font = t->font()->toQFont();
            // The font follows the window as the box does.
            if (YObjectBase *b = GetYObjectBase(t)) {
                const double design = b->scaleValueMap().value(QStringLiteral("font.size"), 0);
                if (scale != 1.0f) {
                    EXPECT_NEAR(t->font()->size(), design * scale, 0.01) << t->name().toStdString();
                }
            }
            // Every text fits its box: each line's width, and the glyphs as
            // they are drawn.
            const vt::ui::TextLines lines =
                vt::ui::layoutText(t->text(), font, t->localRect().size(), t->wordWrap(), t->trimming());
            const QFontMetricsF fm(font);
            for (const QString &line : lines.lines)
                EXPECT_LE(fm.horizontalAdvance(line), t->width() + 1)
                    << t->name().toStdString() << ": \"" << line.toStdString() << "\"";
            const QRectF ink = inkOf(*t, lines, font);
            EXPECT_TRUE(t->localRect().adjusted(-1, -1, 1, 1).contains(ink))
                << t->name().toStdString() << " \"" << t->text().toStdString() << "\": ink " << ink.top() << ".."
                << ink.bottom() << " of a box 0.." << t->height();
            // A hidden text (a source the script reads) is never drawn.
            if (vt::ui::Control *card = t->parentControl();
                card && qobject_cast<TvtLayer *>(card) && t->isControlVisible())
                cards[card] << t;
        }
        // No two text boxes of one card overlap.
        for (auto it = cards.cbegin(); it != cards.cend(); ++it)
            for (int i = 0; i < it->size(); ++i)
                for (int j = i + 1; j < it->size(); ++j) {
                    const QRectF a = it->at(i)->boundsRect(), b = it->at(j)->boundsRect();
                    const QRectF both = a.intersected(b);
                    EXPECT_TRUE(both.width() < 0.5 || both.height() < 0.5)
                        << it.key()->name().toStdString() << ": " << it->at(i)->name().toStdString() << " and "
                        << it->at(j)->name().toStdString();
                }
    }
    ApplyScreenSize(kWidth, kHeight);
}

TEST_P(DefaultThemeTest, OnlyTheBackgroundCoversTheScreen)
{
    const QImage shot = stage->scene.renderToImage(QSize(kWidth, kHeight), Qt::black, QRectF(0, 0, kWidth, kHeight));
    if (const QString out = qEnvironmentVariable("VT_DEFAULT_THEME_SHOT"); !out.isEmpty()) {
        shot.save(out);
        stage->loader->pager()->ScrollToPage(1, false);
        stage->scene.renderToImage(QSize(kWidth, kHeight), Qt::black, QRectF(0, 0, kWidth, kHeight))
            .save(QString(out).replace(QStringLiteral(".png"), QStringLiteral("-2.png")));
        stage->loader->pager()->ScrollToPage(0, false);
    }
    // The scene over nothing: what the theme itself makes opaque.
    stage->loader->wallpaper()->setVisible(false);
    for (int page = 0; page < 2; ++page) {
        stage->loader->pager()->ScrollToPage(page, false);
        const QImage own = stage->scene.renderToImage(QSize(kWidth, kHeight), Qt::transparent, QRectF(0, 0, kWidth, kHeight))
                               .convertToFormat(QImage::Format_ARGB32);
        qint64 opaque = 0, drawn = 0;
        for (int y = 0; y < own.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(own.constScanLine(y));
            for (int x = 0; x < own.width(); ++x) {
                opaque += qAlpha(row[x]) >= 250;
                drawn += qAlpha(row[x]) > 0;
            }
        }
        const double area = double(kWidth) * kHeight;
        SCOPED_TRACE(page);
        EXPECT_LT(opaque / area, 0.08);
        EXPECT_GT(drawn / area, 0.01);
    }
}

// The rectangle of the named object in a layout file (design pixels).
QRect layoutRect(const QJsonValue &node, const QString &name)
{
    if (node.isObject()) {
        const QJsonObject o = node.toObject();
        if (o.value(QStringLiteral("name")).toString() == name)
            return QRect(o.value(QStringLiteral("left")).toInt(), o.value(QStringLiteral("top")).toInt(),
                         o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt());
        for (const QJsonValue &v : o)
            if (const QRect r = layoutRect(v, name); r.isValid())
                return r;
    } else if (node.isArray()) {
        for (const QJsonValue &v : node.toArray())
            if (const QRect r = layoutRect(v, name); r.isValid())
                return r;
    }
    return QRect();
}

TEST(DefaultThemeFiles, TheTwelveHourMarkStandsClearOfTheSecondsTrackAndTheDate)
{
    for (const char *file : {"layout.jui", "layout_1600x1200.jui", "layout_1920x1200.jui", "layout_2560x1080.jui"}) {
        SCOPED_TRACE(file);
        QFile f(QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default/") + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        const QJsonValue root = QJsonDocument::fromJson(bytes).object();
        const QRect mark = layoutRect(root, QStringLiteral("AmPm"));
        ASSERT_TRUE(mark.isValid());
        for (const char *other : {"SecondsTrack", "DateLine", "Clock"}) {
            const QRect r = layoutRect(root, QLatin1String(other));
            ASSERT_TRUE(r.isValid()) << other;
            EXPECT_FALSE(mark.intersects(r)) << other;
        }
    }
}

TEST(DefaultThemeFiles, TheSkyIsSharpOnA4KScreenAndSmallOnDisk)
{
    const QString sky = QStringLiteral(VT_SOURCE_DIR "/resources/Themes/Default/images/bg.png");
    const QImage picture(sky);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 3840);
    EXPECT_GE(picture.height(), 2160);
    EXPECT_LT(QFileInfo(sky).size(), 2 * 1024 * 1024);
}

// The words a layout shows of its own: texts (without their label tags),
// context-menu items and setting-page names, anywhere in the document.
void collectLayoutWords(const QJsonValue &node, QStringList &words)
{
    static const QRegularExpression tag(QStringLiteral("\\$\\{[^}]*\\}"));
    if (node.isObject()) {
        const QJsonObject o = node.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == QLatin1String("text") && it->isString())
                words << it->toString().remove(tag);
            else if (it.key() == QLatin1String("menu") || it.key() == QLatin1String("setting"))
                words << it->toObject().keys();
            collectLayoutWords(*it, words);
        }
    } else if (node.isArray()) {
        for (const QJsonValue &v : node.toArray())
            collectLayoutWords(v, words);
    }
}

// The texts a script quotes that are shown: not picture paths, date or
// match patterns, or the prefix of the calendar cells' names.
QStringList scriptWords(const QString &script)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    static const QRegularExpression directive(QStringLiteral("%[a-zA-Z%+]|\\*t"));
    QStringList words;
    for (auto it = quoted.globalMatch(script); it.hasNext();) {
        const QString text = it.next().captured(1);
        if (!text.contains(QLatin1Char('/')) && text != QLatin1String("Cell"))
            words << QString(text).remove(directive);
    }
    return words;
}

TEST(DefaultThemeWords, TheInstalledThemeSpeaksTheInterfaceLanguage)
{
    // English words of two letters or more; Chinese characters and the
    // full-width punctuation that goes with them.
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    const struct
    {
        const char *langName;
        bool chinese;
    } cases[] = {{"C", false},      {"C.UTF-8", false},    {"POSIX", false}, {"en_GB", false},
                 {"en_US", false},  {"zh_CN", true},       {"zh_CN.UTF-8", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.langName);
        PrivateHome home;
        LoadCfgWithLanguage(QString::fromLatin1(c.langName));
        const QString theme = ThemesPath() + QStringLiteral("Default/");
        QStringList words;
        for (const char *file : {"layout.jui", "layout_1600x1200.jui", "layout_1920x1200.jui", "layout_2560x1080.jui"}) {
            const QJsonDocument layout = QJsonDocument::fromJson(ReadTestFile(theme + QLatin1String(file)));
            ASSERT_TRUE(layout.isObject()) << file;
            collectLayoutWords(layout.object(), words);
        }
        const QStringList fromScript = scriptWords(QString::fromUtf8(ReadTestFile(theme + QStringLiteral("script.lua"))));
        ASSERT_FALSE(fromScript.isEmpty());
        words << fromScript;
        int checked = 0;
        for (const QString &w : std::as_const(words)) {
            if (w.trimmed().isEmpty())
                continue;
            ++checked;
            EXPECT_FALSE(w.contains(c.chinese ? english : chinese)) << "\"" << w.toStdString() << "\"";
        }
        EXPECT_GT(checked, 30);
        SettingIni().close();
        ResetLang();
    }
}

} // namespace
