// The theme gallery, offscreen: the grid's arithmetic, thumbnails made on the
// worker and cached, what a selection shows, the video panel's writes and
// their way to the playing video, Apply, Pack and Import, Remove and what it
// refuses, and the way the program opens the gallery.
#include "runtime/gallery/GalleryFixture.h"

namespace {

using namespace gallery_test;

TEST(GalleryGridMath, ColumnsAndRowsFollowTheWidth)
{
    // The figures fit a cell of 129 pixels: 700 holds 5 whole cells, 129 * 7 exactly 7, and a
    // width of 128 or 0 still gets one column. Rows round up, so 12 themes in 5 columns need 3
    // rows, and no themes need none.
    const struct
    {
        int width, themes, columns, rows;
    } cases[] = {
        {700, 12, 5, 3}, {260, 12, 2, 6}, {128, 3, 1, 3}, {0, 5, 1, 5},
        {129 * 7, 100, 7, 15}, {1000, 0, 7, 0}, {129, 1, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const int cols = gallery::ColumnCount(c.width);
        EXPECT_EQ(cols, c.columns);
        EXPECT_EQ(gallery::RowCount(c.themes, cols), c.rows);
    }
}

TEST(GalleryGridMath, APictureCoversTheThumbnailCentredSidewaysAndTopAligned)
{
    // The shorter side becomes 128 and the other follows: 400x300 gives 170.67, so 171 wide, and
    // (128 - 171) / 2 cut towards zero is -21. A tall picture such as 300x400 keeps its top at 0
    // and loses only its bottom.
    const struct
    {
        QSize picture;
        QRect rect;
    } cases[] = {
        {{400, 300}, {-21, 0, 171, 128}},
        {{300, 400}, {0, 0, 128, 171}},
        {{128, 128}, {0, 0, 128, 128}},
        {{64, 32}, {-64, 0, 256, 128}},
        {{1920, 1080}, {-50, 0, 228, 128}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture.width());
        EXPECT_EQ(gallery::ThumbnailPictureRect(c.picture), c.rect);
    }
    // The picture's left and right edges are cut evenly; the top stays.
    QImage picture(400, 300, QImage::Format_RGB32);
    // The blue band is 30 of 300 rows, which shrinks by 128 / 300 to about 12.8 rows: row 5 of the
    // thumbnail lies well inside it and row 100 far below.
    picture.fill(Qt::red);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (y < 30)
                picture.setPixel(x, y, qRgb(0, 0, 255));
    const QImage thumb = gallery::MakeThumbnail(picture);
    EXPECT_EQ(thumb.size(), QSize(128, 128));
    EXPECT_TRUE(near(thumb.pixel(64, 5), Qt::blue));   // the top band of the picture
    EXPECT_TRUE(near(thumb.pixel(64, 100), Qt::red));
    EXPECT_TRUE(near(thumb.pixel(0, 100), Qt::red));    // no white left
}

TEST_F(GalleryTest, ThumbnailsAreMadeOnTheWorkerCachedAndDrawnAtOnceNextTime)
{
    ASSERT_TRUE(addTheme("Pic", 0, jpeg({400, 300}, Qt::red, Qt::blue)));
    ASSERT_TRUE(addTheme("NoPic"));
    const QString cached = ThumbnailWorker::ThumbnailFolder() + "Pic.jpg";
    // With no cached file, the first gallery has to make the picture itself.
    QFile::remove(cached);
    {
        TFrmChangeTheme g(nullptr);
        const int pic = indexOf(g, "Pic");
        ASSERT_GE(pic, 0);
        // The picture shown until the worker delivers; it is kept to prove below that the
        // thumbnail replaced it. No events run between the constructor and the connection, so the
        // arrival is not missed.
        const QImage loading = g.dg->thumbnail(pic);
        bool shown = false;
        QObject::connect(&g, &TFrmChangeTheme::thumbnailShown, [&](const QString &f) { shown = f == "Pic"; });
        ASSERT_TRUE(waitUntil([&] { return shown; }, 10000));
        const QImage made = g.dg->thumbnail(pic);
        EXPECT_NE(made, loading);
        EXPECT_EQ(made.size(), QSize(128, 128));
        // Half red, half blue, 21 pixels of the left cut away.
        EXPECT_TRUE(near(made.pixel(10, 64), Qt::red));
        // The colours meet at about 85 of the 171 scaled columns, which is 64 after the cut of 21,
        // so columns 10 and 120 lie clearly on either side.
        EXPECT_TRUE(near(made.pixel(120, 64), Qt::blue));
        EXPECT_FALSE(g.dg->thumbnail(indexOf(g, "NoPic")).isNull());
    }
    ASSERT_TRUE(QFileInfo(cached).isFile());
    EXPECT_EQ(QImage(cached).size(), QSize(128, 128));

    // Cached: the grid has it before any event runs, and no worker starts.
    TFrmChangeTheme again(nullptr);
    EXPECT_FALSE(again.isMakingThumbnails());
    EXPECT_TRUE(near(again.dg->thumbnail(indexOf(again, "Pic")).pixel(10, 64), Qt::red));
}

TEST_F(GalleryTest, AHundredThumbnailsArriveOneByOneWhileTheWindowGoesOn)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(addTheme(QStringLiteral("T%1").arg(i), 0, jpeg({320, 240}, Qt::green, Qt::yellow)));
    int shown = 0;
    int ticksBetween = 0;
    int arrivalsWithTicks = 0;
    TFrmChangeTheme g(nullptr);
    // The list is there before any thumbnail: none arrived inside the
    // constructor.
    const bool hasDefault = QFileInfo(ThemesPath() + "Default/theme.vnt").isFile();
    // The program's own Default theme counts only when its file is present in this home, hence 100
    // or 101.
    EXPECT_EQ(g.themes().size(), 100 + (hasDefault ? 1 : 0));
    EXPECT_EQ(shown, 0);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticksBetween; });
    // A timer of 0 ms fires on each pass of the event loop, so its ticks show that the loop was
    // free to serve the window.
    ticker.start(0);
    QObject::connect(&g, &TFrmChangeTheme::thumbnailShown, [&] {
        ++shown;
        if (ticksBetween > 0)
            ++arrivalsWithTicks;
        // Starting again from zero makes each arrival need ticks of its own; early ticks cannot
        // count for later thumbnails.
        ticksBetween = 0;
    });
    ASSERT_TRUE(waitUntil([&] { return shown == 100; }, 60000)) << shown;
    // The event loop ran between the arrivals, not after all of them.
    EXPECT_GT(arrivalsWithTicks, 10);
}

// A theme's title and author are text of a downloaded file: markup in them
// is shown as its characters, as a screen reader reads them too.
TEST_F(GalleryTest, MarkupInAThemesTitleAndAuthorIsShownAsItsCharacters)
{
    // The doubled escapes leave \" in the file, which keeps the JSON valid; once parsed, the title
    // holds plain quotes, as in the expected text below.
    const QString markup = QStringLiteral("<b>Bold</b><img src=\\\"/etc/hostname\\\">");
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Marked/theme.vnt",
                              QStringLiteral("{\"name\":\"%1\",\"author\":\"%1\",\"themeType\":0}")
                                  .arg(markup)
                                  .toUtf8()));
    TFrmChangeTheme g(nullptr);
    g.show();
    g.dg->setCurrentIndex(indexOf(g, "Marked"));
    const QString shown = QStringLiteral("<b>Bold</b><img src=\"/etc/hostname\">");
    for (QLabel *label : {g.lbt, g.lba}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), shown);
    }
}

TEST_F(GalleryTest, ASelectionShowsTheThemeAndItsVideoSettings)
{
    ASSERT_TRUE(addTheme("Vid", 1));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Vid/config.ini", "[Theme]\nmute=1\nvolume=30\nspeed=150\n"));
    ASSERT_TRUE(addTheme("Page", 2));
    ASSERT_TRUE(addTheme("Plain", 7));
    DefaultVolume = 40;
    TFrmChangeTheme g(nullptr);
    // isVisible() is true only when the parents are shown too, so without this the panel check
    // would fail for the video theme.
    g.show();
    const struct
    {
        const char *folder;
        const char *type;
        bool panel;
    } cases[] = {{"Vid", "Video", true}, {"Page", "Web", false}, {"Plain", "Active Desktop", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        g.dg->setCurrentIndex(indexOf(g, c.folder));
        ASSERT_EQ(g.curTi()->folderName, c.folder);
        EXPECT_EQ(g.lbt->text(), c.folder);
        EXPECT_EQ(g.lba->text(), QStringLiteral("A. ") + c.folder);
        EXPECT_EQ(g.lbtype2->text(), c.type);
        EXPECT_EQ(g.plVideoset->isVisible(), c.panel);
        EXPECT_FALSE(g.imgPreview->pixmap().isNull()); // the stand-in picture
    }
    // The loop ended on "Plain", so this is a real change of selection and fills the panel again
    // from Vid's file.
    g.dg->setCurrentIndex(indexOf(g, "Vid"));
    EXPECT_TRUE(g.swMute->isChecked());
    EXPECT_EQ(g.tbV->value(), 30);
    EXPECT_EQ(g.tbps->value(), 150);
    EXPECT_EQ(g.lbV->text(), "Volume (30%)");
    EXPECT_EQ(g.lbps->text(), "Play Speed (150%)");
    // Filling the panel wrote nothing.
    EXPECT_EQ(configValue("Vid", "volume"), "30");
    EXPECT_TRUE(SoundJournalVideo::calls.isEmpty());
}

TEST_F(GalleryTest, VideoSettingsGoToTheSelectedThemeAndTheRunningVideo)
{
    ASSERT_TRUE(addTheme("Playing", 1));
    ASSERT_TRUE(addTheme("Other", 1));
    FakeRuntime fakes;
    RuntimeServices services = fakes.services();
    // Only the window factory is swapped; it shares the fakes' journal, and the video the form
    // creates notes its calls in SoundJournalVideo::calls.
    services.windows = std::make_shared<SoundJournalFactory>(fakes.journal);
    TFrmVTMain form(services);
    // Loaded before the gallery is built, so that there is a running video and the gallery opens
    // with its theme selected.
    form.LoadTheme("Playing", true);
    ASSERT_NE(form.videoWindow(), nullptr);
    DefaultVolume = 40;

    TFrmChangeTheme g(&form);
    ASSERT_EQ(g.curTi()->folderName, "Playing");
    // Another video theme: its file is written, the running video changes.
    g.dg->setCurrentIndex(indexOf(g, "Other"));
    g.tbV->setValue(77);
    g.swMute->setChecked(true);
    g.tbps->setValue(250);
    // All three values are in the file as soon as the controls change, the speed included; only
    // the running video hears of the speed later.
    EXPECT_EQ(configValue("Other", "volume"), "77");
    EXPECT_EQ(configValue("Other", "mute"), "1");
    EXPECT_EQ(configValue("Other", "speed"), "250");
    EXPECT_EQ(configValue("Playing", "volume"), "<none>");
    // No events have run since the slider moved, so the delayed rate cannot be in the list yet.
    EXPECT_EQ(SoundJournalVideo::calls, (QStringList{"volume 77", "mute 1"}));
    // The speed waits for the slider to rest.
    ASSERT_TRUE(waitUntil([&] { return SoundJournalVideo::calls.size() == 3; }, 3000));
    // The slider counts in percent and the video in factors: 250 becomes 2.5.
    EXPECT_EQ(SoundJournalVideo::calls.last(), "rate 2.5");

    // The current theme: through its store, so store and file agree.
    g.dg->setCurrentIndex(indexOf(g, "Playing"));
    g.tbV->setValue(55);
    // The fallback of 40 differs from 55, so a value missing from the store would be noticed.
    EXPECT_EQ(ConfigIni().readInt("Theme", "volume", 40), 55);
    EXPECT_EQ(configValue("Playing", "volume"), "55");

    // Reset: speed 100, the default volume, sound on.
    g.btReset->click();
    EXPECT_EQ(g.tbps->value(), 100);
    EXPECT_EQ(g.tbV->value(), 40);
    EXPECT_FALSE(g.swMute->isChecked());
    // Reset sends the mute after the volume, and a rate that waits for the slider to rest could
    // not have arrived yet.
    EXPECT_EQ(SoundJournalVideo::calls.last(), "mute 0");
}

TEST_F(GalleryTest, WithGlobalMuteOnAVideoThemesSwitchShowsItMutedAndKeepsItsOwnChoice)
{
    ASSERT_TRUE(addTheme("Loud", 1));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Loud/config.ini", "[Theme]\nmute=0\n"));
    // The theme's own file says mute=0 in both rounds. With global mute on, the switch shows "On"
    // and is locked, although the theme's stored choice stays 0.
    const struct
    {
        bool global;
        bool checked, enabled;
        const char *text;
    } cases[] = {{false, false, true, "Off"}, {true, true, false, "On"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.global);
        IsGlobalMute = c.global;
        TFrmChangeTheme g(nullptr);
        g.show();
        g.dg->setCurrentIndex(indexOf(g, "Loud"));
        EXPECT_EQ(g.swMute->isChecked(), c.checked);
        EXPECT_EQ(g.swMute->isEnabled(), c.enabled);
        EXPECT_EQ(g.swMute->stateText(), c.text);
        // Reset keeps the theme's own sound on, and the switch still tells
        // the truth.
        g.btReset->click();
        EXPECT_EQ(g.swMute->isChecked(), c.checked);
        EXPECT_EQ(configValue("Loud", "mute"), "0");
    }
    // TearDown does not restore this global, so leaving it on would mute the tests that follow.
    IsGlobalMute = false;
}

TEST_F(GalleryTest, ApplyAndOkSwitchToTheSelectedTheme)
{
    ASSERT_TRUE(addTheme("First"));
    ASSERT_TRUE(addTheme("Second", 2));
    FakeRuntime fakes;
    TFrmVTMain form(fakes.services());
    form.LoadTheme("First", true);
    // Drops what loading "First" wrote, so that the checks below see only what the gallery's
    // buttons cause.
    fakes.journal->take();

    TFrmChangeTheme g(&form);
    EXPECT_EQ(g.curTi()->folderName, "First"); // opens at the current theme
    g.btApply->click();                        // already current: nothing
    EXPECT_TRUE(fakes.journal->take().isEmpty());
    g.dg->setCurrentIndex(indexOf(g, "Second"));
    g.btApply->click();
    EXPECT_EQ(ThemeName, "Second");
    // "Second" is of type 2, a web theme, so a new web window in the journal proves that the theme
    // was really loaded and not just named.
    EXPECT_TRUE(fakes.journal->take().contains("web created"));
    g.dg->setCurrentIndex(indexOf(g, "First"));
    g.btOK->click();
    EXPECT_EQ(ThemeName, "First");
    EXPECT_EQ(g.result(), QDialog::Accepted);
}

TEST_F(GalleryTest, PackThenRemoveThenImportGivesTheThemeBack)
{
    ASSERT_TRUE(addTheme("Trip", 0, jpeg({64, 64}, Qt::red, Qt::red)));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Trip/images/a.png", "not really a png"));
    // Taken before packing, as the yardstick for the round trip: the imported folder must have the
    // same names and the same bytes, including a picture file that no decoder would accept.
    const QMap<QString, QByteArray> before = filesBelow(ThemesPath() + "Trip");

    TFrmChangeTheme g(nullptr);
    g.dg->setCurrentIndex(indexOf(g, "Trip"));
    g.btPack->click();
    const QString package = g.lastPackage();
    ASSERT_TRUE(QFileInfo(package).isFile()) << package.toStdString();
    EXPECT_TRUE(package.startsWith(PackagedPath()));
    // Packing has finished by the time click() returns, and the button's text and the window must
    // be usable again.
    EXPECT_EQ(g.btPack->text(), "Pack");
    EXPECT_TRUE(g.isEnabled());

    m_asker.clear();
    g.btRemove->click();
    ASSERT_EQ(m_asker.requests().size(), 1);
    EXPECT_EQ(m_asker.requests().first().text, "Delete Theme \"Trip\"?");
    EXPECT_FALSE(QFileInfo::exists(ThemesPath() + "Trip"));
    EXPECT_EQ(indexOf(g, "Trip"), -1);

    // Stands in for the file dialog. The lambda holds package by reference, which works because
    // the import runs inside this test; TearDown then drops the chooser.
    SetFileChooser([&](QWidget *, const QString &, const QString &filter) {
        EXPECT_TRUE(filter.contains("*.vnp"));
        return package;
    });
    g.btImport->click();
    EXPECT_EQ(filesBelow(ThemesPath() + "Trip"), before);
    ASSERT_NE(g.curTi(), nullptr);
    EXPECT_EQ(g.curTi()->folderName, "Trip");
}

TEST_F(GalleryTest, RemoveTakesOnlyAFolderDirectlyUnderThemesAndNoLink)
{
    const QString outside = m_home.path() + "/outside/";
    ASSERT_TRUE(WriteTestFile(outside + "theme.vnt", themeVnt("Outside", 0)));
    ASSERT_TRUE(WriteTestFile(outside + "keep.txt", "keep"));
    // The link leads to a folder that holds a valid theme.vnt, so only its being a link can be the
    // reason to refuse it. cleanPath takes off the trailing slash.
    ASSERT_TRUE(QFile::link(QDir::cleanPath(outside), ThemesPath() + "Linked"));
    ASSERT_TRUE(addTheme("Real"));
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "Real/sub/file.txt", "x"));

    // "" and "." would mean the themes folder itself, ".." and "../outside" climb out of it,
    // "Real/sub" lies too deep, and " Real" must not be trimmed into a real name. Each refusal
    // must also give a reason.
    const char *refused[] = {"Linked", "../outside", "..", ".", "", "Real/sub", " Real", "Missing"};
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_FALSE(TFrmChangeTheme::RemoveThemeFolder(QString::fromUtf8(name), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFileInfo(outside + "keep.txt").isFile());
    EXPECT_TRUE(QFileInfo(ThemesPath() + "Linked").isSymLink());
    EXPECT_TRUE(QFileInfo(ThemesPath() + "Real/sub/file.txt").isFile());

    // Through the gallery: the linked theme is listed but not removed.
    TFrmChangeTheme g(nullptr);
    const int linked = indexOf(g, "Linked");
    if (linked >= 0) {
        g.dg->setCurrentIndex(linked);
        m_asker.clear();
        g.btRemove->click();
        // The asker says Yes, so the removal is really tried and it is the refusal, not the
        // answer, that keeps the files.
        EXPECT_EQ(m_asker.requests().size(), 2); // the question and the refusal
        EXPECT_TRUE(QFileInfo(outside + "keep.txt").isFile());
    }
    EXPECT_TRUE(TFrmChangeTheme::RemoveThemeFolder("Real"));
    EXPECT_FALSE(QFileInfo::exists(ThemesPath() + "Real"));

    // "No" keeps the theme.
    ASSERT_TRUE(addTheme("Kept"));
    // "Kept" was written after the gallery had read its list, so without this its index would be
    // -1.
    g.UpdateList();
    g.dg->setCurrentIndex(indexOf(g, "Kept"));
    m_asker.setAnswer(AskRequest::No);
    g.btRemove->click();
    EXPECT_TRUE(QFileInfo(ThemesPath() + "Kept/theme.vnt").isFile());
}

TEST_F(GalleryTest, TheDownloadButtonNeedsADownloadAddress)
{
    TFrmChangeTheme without(nullptr);
    EXPECT_FALSE(without.btDown->isEnabled());
    SettingIni().writeStr("Web", "ThemeDownloadPage", "https://example.org/themes", "");
    // A second gallery is built after the address is written, and its button is checked in place
    // of the first one's.
    TFrmChangeTheme with(nullptr);
    EXPECT_TRUE(with.btDown->isEnabled());
    with.btDown->click();
    // The whole list is compared, so the address must have been opened exactly once and nothing
    // else launched.
    EXPECT_EQ(m_launcher.calls(), QStringList{"open https://example.org/themes"});
}

TEST_F(GalleryTest, TheProgramOpensTheGalleryFromTheTrayAndWhenItsThemeIsGone)
{
    FakeRuntime fakes;
    RuntimeServices services = fakes.services();
    auto dialogs = std::make_shared<RuntimeDialogs>();
    // The real dialogs replace the fake ones here, because the test looks at the gallery window
    // itself.
    services.dialogs = dialogs;
    TFrmVTMain form(services);
    ASSERT_TRUE(addTheme("Here"));
    // The theme exists, which keeps this start off the missing-theme path that the end of the test
    // takes.
    ThemeName = "Here";
    isFirstRun = false;
    form.FormCreate({"vantora"});
    form.pmPopup();
    for (const char *item : {"miChangeTheme", "miCreateTheme"})
        EXPECT_TRUE(form.tray()->action(item)->isEnabled()) << item;

    for (const char *how : {"click", "menu"}) {
        SCOPED_TRACE(how);
        bool open = false;
        // Queued before the click because opening the gallery returns only after it closes: the
        // timer fires in the dialog's own event loop, notes that it is visible and closes it. Set
        // up afterwards, it would never get to run.
        QTimer::singleShot(0, [&] {
            open = dialogs->galleryDialog() && dialogs->galleryDialog()->isVisible();
            dialogs->closeAll();
        });
        if (QByteArray(how) == "click")
            Q_EMIT form.tray()->clicked();
        else
            form.tray()->action("miChangeTheme")->trigger();
        EXPECT_TRUE(open);
        EXPECT_EQ(dialogs->galleryDialog(), nullptr);
    }
    AppClosing = false;

    // The current theme was removed: the next start opens the gallery.
    FakeRuntime next;
    // No folder of this name exists. The fake dialogs are back for this start, so the opening is a
    // journal line and no dialog blocks the test.
    ThemeName = "Removed";
    TFrmVTMain again(next.services());
    again.FormCreate({"vantora"});
    // The gallery may open after FormCreate has returned, so events are run for up to 3 seconds
    // until the line appears.
    EXPECT_TRUE(waitUntil([&] { return next.journal->lines.contains("gallery opened"); }, 3000));
    AppClosing = false;
}

} // namespace
