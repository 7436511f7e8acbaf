// Making themes without the designer, offscreen: the suggested names, the
// refusals that write nothing, the theme.vnt written, a video theme made from
// a generated clip that the video window then plays, a web theme of a local
// page that the web window finds, and the choice of kind.
#include "runtime/FrmVTMain.h"
#include "runtime/desktop/DesktopWindowFactory.h"
#include "runtime/gallery/FileChoice.h"
#include "runtime/gallery/FrmChangeTheme.h"
#include "runtime/maketheme/FrmImportTheme.h"
#include "runtime/maketheme/NewTheme.h"
#include "runtime/maketheme/VideoFrame.h"
#include "runtime/video/FrmVtVideo.h"
#include "runtime/video/MpvPlayer.h"
#include "runtime/web/FrmVtWeb.h"
#include "support/EventLoopWait.h"
#include "support/TestClip.h"
#include "support/PrivateHome.h"
#include "support/RuntimeFakes.h"
#include "support/SmallDisk.h"

#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "platform/os/Asker.h"
#include "platform/os/Launcher.h"
#include "platform/os/ThemeBudget.h"
#include "themes/ProgramConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using vt_test::waitUntil;

namespace {

// The clip is made once for the suite and just read by the tests. The home, the launcher and the
// asker are members, so a new fixture object gives each test fresh ones and what one test wrote or
// asked does not count in the next.
class MakeThemeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // The frame size matters later: the preview taken from this clip is expected to be 320 by
        // 240 too.
        s_clip = vt_test::MakeTestClip(s_dir->path(), 4, QSize(320, 240));
        // The null output lets clips play on a machine without a sound device.
        MpvPlayer::setAudioOutput(QStringLiteral("null"));
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no test goes on to write outside a private
        // home; TearDown still runs.
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        SetExePath(m_home.path() + QStringLiteral("/prog/"));
        SetDesignerBuild(false);
        // The program keeps plain pointers to these two members, so TearDown has to take them back
        // before the fixture is destroyed.
        SetLauncher(&m_launcher);
        SetAsker(&m_asker);
        LoadCfg();
    }
    void TearDown() override
    {
        // The choosers set by tests capture locals of the test body by reference, and those are
        // gone by now; an empty function drops them.
        SetFileChooser({});
        SetAsker(nullptr);
        SetLauncher(nullptr);
        // This and the flag below are program-wide and outlive the fixture, so a theme applied by
        // one test would otherwise be the current one in the next.
        ThemeName = QStringLiteral("Default");
        AppClosing = false;
        // Both stores are closed while the private home still exists, since the members are
        // destroyed after TearDown. The next test then opens them in its own home.
        ConfigIni().close();
        SettingIni().close();
    }
    QStringList themeFolders() const
    {
        // The System flag brings in dangling links and special files as well, so such leftovers
        // show. Names starting with a dot are not listed. The entries come sorted by name, so two
        // lists can be compared directly.
        return QDir(ThemesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }
    // theme.vnt without its byte-order mark.
    QByteArray vntOf(const QString &folder) const
    {
        QByteArray bytes = ReadTestFile(ThemesPath() + folder + "/theme.vnt");
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Without the mark the cut below takes three real bytes, and the
        // comparison in the caller fails as well.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        return bytes.mid(3);
    }

    static QTemporaryDir *s_dir;
    static QString s_clip;
    PrivateHome m_home;
    RecordingLauncher m_launcher;
    ScriptedAsker m_asker;
};

QTemporaryDir *MakeThemeTest::s_dir = nullptr;
QString MakeThemeTest::s_clip;

TEST_F(MakeThemeTest, TheBoxesStartWithTheFirstFreeNameAndTheComputersName)
{
    TFrmImportURL first;
    EXPECT_EQ(first.lbedtName->text(), "NewTheme");
    EXPECT_EQ(first.lbedtFolderName->text(), "NewTheme");
    EXPECT_EQ(first.lbedtAuthor->text(), GetComputerNameText());
    EXPECT_EQ(first.btNext->text(), "Next");
    // The dialog was not shown, so isVisible would be false for any child. isVisibleTo tells
    // whether the box would appear once the dialog does.
    EXPECT_FALSE(first.gbinfo->isVisibleTo(&first));

    // With NewTheme and NewTheme1 taken, the search for a free name has to pass both and arrive at
    // NewTheme2.
    ASSERT_TRUE(QDir().mkpath(ThemesPath() + "NewTheme"));
    ASSERT_TRUE(QDir().mkpath(ThemesPath() + "NewTheme1"));
    TFrmImportVideo video(nullptr, s_clip);
    EXPECT_EQ(video.lbedtName->text(), "NewTheme2");
    EXPECT_EQ(video.lbedtFolderName->text(), "NewTheme2");
    EXPECT_EQ(video.lbedtURL->text(), s_clip);
    // The video dialog has one step, so its button finishes at once, where the web dialog first
    // says Next.
    EXPECT_EQ(video.btNext->text(), "Done");
    EXPECT_EQ(video.windowTitle(), "Import From Video");
}

TEST_F(MakeThemeTest, BadInputShowsItsMessageAndWritesNothing)
{
    ASSERT_TRUE(QDir().mkpath(ThemesPath() + "Taken"));
    // A plain file blocks the name just as a folder does, and the same message is expected for it.
    ASSERT_TRUE(WriteTestFile(ThemesPath() + "AFile", "x"));
    const QString outside = m_home.path() + "/x";
    const struct
    {
        // In the video column "clip" and "text" are keywords replaced by real paths below; other
        // values are used as they stand. A null message means that the wording is free but must
        // quote the offending value.
        const char *video, *title, *folder, *message;
        // The object name of the input that must have the focus after the refusal, so the user
        // lands on what has to be corrected.
        const char *box;
    } cases[] = {
        {"", "T", "F", "Please select video file", "lbedtURL"},
        {"/no/such/clip.mp4", "T", "F", "Please select video file", "lbedtURL"},
        {"clip", "  ", "F", "Please input Theme Name", "lbedtName"},
        {"clip", "T", " ", "Please input Folder Name", "lbedtFolderName"},
        {"clip", "T", "Taken", "Folder \"Taken\" had exists", "lbedtFolderName"},
        {"clip", "T", "AFile", "Folder \"AFile\" had exists", "lbedtFolderName"},
        {"clip", "T", "../x", nullptr, "lbedtFolderName"},
        {"clip", "T", "a/b", nullptr, "lbedtFolderName"},
        {"clip", "T", "a\\b", nullptr, "lbedtFolderName"},
        {"clip", "T", "..", nullptr, "lbedtFolderName"},
        // A file the player cannot show would make a black wallpaper.
        {"text", "T", "F", nullptr, "lbedtURL"},
    };
    const QString text = m_home.path() + "/not-a-video.mp4";
    // The name ends in .mp4, so a look at the extension would accept the file; its content has to
    // be tried.
    ASSERT_TRUE(WriteTestFile(text, "this is text, not a video"));
    // Taken after Taken and AFile were made, so any difference later is something a refused dialog
    // wrote.
    const QStringList before = themeFolders();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        TFrmImportVideo dialog(nullptr, QByteArray(c.video) == "clip"   ? s_clip
                                        : QByteArray(c.video) == "text" ? text
                                                                        : QString::fromUtf8(c.video));
        dialog.show();
        dialog.lbedtName->setText(c.title);
        dialog.lbedtFolderName->setText(c.folder);
        // Emptied for each case, so the count of one below means exactly one message for this
        // click.
        m_asker.clear();
        dialog.btNext->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // Fatal, because first() on an empty list below would be invalid.
        ASSERT_EQ(m_asker.requests().size(), 1);
        if (c.message)
            EXPECT_EQ(m_asker.requests().first().text, c.message);
        else
            EXPECT_TRUE(m_asker.requests().first().text.contains(QByteArray(c.video) == "text" ? text : c.folder))
                << m_asker.requests().first().text.toStdString();
        // focusWidget gives the child that last asked for the focus, even when the window is not
        // active, which offscreen cannot be relied on.
        EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), c.box);
        EXPECT_EQ(themeFolders(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(m_home.path() + "/a"));
}

TEST_F(MakeThemeTest, AVideoThemeIsWrittenWithItsCopyAndAFrameAndThenPlays)
{
    TFrmImportVideo dialog(nullptr, s_clip);
    // The spaces around the name and the author's address are expected to be gone in theme.vnt.
    dialog.lbedtName->setText("  Clip Theme ");
    dialog.lbedtFolderName->setText("ClipTheme");
    dialog.lbedtAuthor->setText("Me");
    dialog.lbedtAuthorURL->setText(" https://example.org/me ");
    dialog.lbedtDesc->setText("A test clip");
    ASSERT_TRUE(dialog.done());
    const QString folder = ThemesPath() + "ClipTheme/";
    // The whole text is compared, which fixes the order of the keys, the indentation and the final
    // line end. The src is a bare file name, so the theme refers to its own copy and not to where
    // the clip came from.
    EXPECT_EQ(vntOf("ClipTheme"), "{\n"
                                  "  \"name\": \"Clip Theme\",\n"
                                  "  \"author\": \"Me\",\n"
                                  "  \"authorURL\": \"https://example.org/me\",\n"
                                  "  \"description\": \"A test clip\",\n"
                                  "  \"themeType\": 1,\n"
                                  "  \"src\": \"clip.mp4\"\n"
                                  "}\n");
    EXPECT_EQ(ReadTestFile(folder + "clip.mp4"), ReadTestFile(s_clip));
    const QImage preview(folder + "preview.jpg");
    // A preview that is missing or unreadable loads as a null image of size 0 by 0 and fails here
    // too.
    EXPECT_EQ(preview.size(), QSize(320, 240));

    // Applied, the video window plays the copy.
    MpvPlayer::setAudioOutput(QStringLiteral("null"));
    // The fakes are declared before the form and so are destroyed after it, while the form still
    // uses their services. Just the window factory is the real one, as a real video window is
    // needed.
    FakeRuntime fakes;
    RuntimeServices services = fakes.services();
    services.windows = std::make_shared<DesktopWindowFactory>();
    TFrmVTMain form(services);
    TFrmChangeTheme gallery(&form);
    int index = -1;
    for (int i = 0; i < gallery.themes().size(); ++i)
        if (gallery.themes().at(i).folderName == "ClipTheme")
            index = i;
    // The index stays -1 when the gallery does not list the new theme, and selecting that cell
    // would prove nothing.
    ASSERT_GE(index, 0);
    // The selection comes first because applying takes the selected theme.
    gallery.dgSelectCell(index);
    gallery.btApplyClick();
    // The cast gives null both when there is no video window and when it is of another class.
    auto *video = dynamic_cast<TFrmVtVideo *>(form.videoWindow());
    ASSERT_NE(video, nullptr);
    // The player loads the file asynchronously: the duration is 0 until then, and the state and
    // position below mean little before.
    ASSERT_TRUE(waitUntil([&] { return video->dur() > 0; }, 10000));
    EXPECT_EQ(video->player()->state(), VideoPlayer::Playing);
    const double at = video->player()->position();
    // A state of Playing alone could come from a stuck player, so the position has to move on by
    // more than 0.2 as well.
    EXPECT_TRUE(waitUntil([&] { return video->player()->position() > at + 0.2; }, 5000));
    form.CloseThemeWindows();
}

TEST_F(MakeThemeTest, AWebThemeOfALocalPageTakesACopyOfThePagesFolder)
{
    const QString site = m_home.path() + "/site";
    const QString page = site + "/index.html";
    ASSERT_TRUE(WriteTestFile(page, "<html><body style='background:url(img/dot.png)'></body></html>"));
    // The page refers to this file in a subfolder, so copying the page alone would break it. Its
    // content is no real picture, because the copy is compared by bytes.
    ASSERT_TRUE(WriteTestFile(site + "/img/dot.png", "png"));
    ASSERT_TRUE(WriteTestFile(site + "/.hidden.css", "css"));
    // Links lead out of the folder: none is followed or copied.
    ASSERT_TRUE(WriteTestFile(m_home.path() + "/private/notes.txt", "private"));
    // One link leads to a folder and the next to a file, since a recursive copy meets them in
    // different ways.
    ASSERT_TRUE(QFile::link(m_home.path() + "/private", site + "/private"));
    ASSERT_TRUE(QFile::link(m_home.path() + "/private/notes.txt", site + "/notes.txt"));
    TFrmImportURL dialog;
    // Shown for real, because isVisible on the second step's box is true only inside a visible
    // dialog.
    dialog.show();
    m_asker.clear();
    dialog.btNext->click(); // no address yet
    ASSERT_EQ(m_asker.requests().size(), 1);
    EXPECT_EQ(m_asker.requests().first().text, "Please input URL");
    EXPECT_FALSE(dialog.isSecondStep());
    // Words that are no address are not taken for one.
    for (const char *typed : {"not a url", "http://", "https://exa mple.org/"}) {
        SCOPED_TRACE(typed);
        m_asker.clear();
        // The three fail differently: words with spaces, a scheme without a host, and a space
        // inside the host. The message quotes the text as typed.
        dialog.lbedtURL->setText(QString::fromUtf8(typed));
        dialog.btNext->click();
        ASSERT_EQ(m_asker.requests().size(), 1);
        EXPECT_EQ(m_asker.requests().first().text,
                  QStringLiteral("The address \"%1\" is not a web address").arg(QString::fromUtf8(typed)));
        EXPECT_FALSE(dialog.isSecondStep());
        // An empty problem text means the address is accepted; a missing scheme alone is no reason
        // to refuse.
        EXPECT_FALSE(WebAddressProblem(QStringLiteral("www.example.org")).size());
    }
    m_asker.clear();

    dialog.lbedtURL->setText(" " + QUrl::fromLocalFile(page).toString() + " ");
    // The first accepted click only moves to the second step; the click after the boxes are filled
    // writes the theme.
    dialog.btNext->click();
    EXPECT_TRUE(dialog.isSecondStep());
    EXPECT_TRUE(dialog.gbinfo->isVisible());
    EXPECT_EQ(dialog.btNext->text(), "Done");
    dialog.lbedtFolderName->setText("Site");
    dialog.lbedtAuthor->setText("Me");
    dialog.btNext->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The title was left at its suggestion while the folder was changed, so the two are
    // independent. The empty address and description leave no keys, and the copied folder is
    // called page although the original is called site.
    EXPECT_EQ(vntOf("Site"), "{\n  \"name\": \"NewTheme\",\n  \"author\": \"Me\",\n"
                             "  \"themeType\": 2,\n  \"src\": \"page/index.html\"\n}\n");
    const QString copy = ThemesPath() + "Site/page/";
    EXPECT_EQ(ReadTestFile(copy + "index.html"), ReadTestFile(page));
    EXPECT_EQ(ReadTestFile(copy + "img/dot.png"), "png");
    EXPECT_EQ(ReadTestFile(copy + ".hidden.css"), "css");
    // exists follows links, and both targets do exist, so a link copied as a link would be noticed
    // as well as copied content.
    EXPECT_FALSE(QFileInfo::exists(copy + "private"));
    EXPECT_FALSE(QFileInfo::exists(copy + "notes.txt"));
    EXPECT_FALSE(QFileInfo::exists(ThemesPath() + "Site/preview.jpg"));
    QString root;
    // The stored src is resolved against the theme's folder. The root handed back is that theme
    // folder, not the page folder in it, with links in its path resolved.
    EXPECT_EQ(TfrmVtWeb::PageUrl("page/index.html", ThemesPath() + "Site/", &root),
              QUrl::fromLocalFile(copy + "index.html"));
    EXPECT_EQ(root, QFileInfo(ThemesPath() + "Site").canonicalFilePath());
}

TEST_F(MakeThemeTest, ALocalPageWhoseFolderCannotBeCopiedMakesNoTheme)
{
    // The data root itself: its copy would hold the themes, the new one too.
    const QString inRoot = QFileInfo(ThemesPath() + "..").canonicalFilePath() + "/page.html";
    ASSERT_TRUE(WriteTestFile(inRoot, "<html></html>"));
    const QString big = m_home.path() + "/big/page.html";
    ASSERT_TRUE(WriteTestFile(big, "<html></html>"));
    {
        // The inner block closes the file before the copy is tried.
        QFile video(m_home.path() + "/big/movie.bin");
        ASSERT_TRUE(video.open(QIODevice::WriteOnly));
        // The size comes from the program's own limit, so this file alone exceeds it by one byte
        // whatever the limit is set to.
        ASSERT_TRUE(video.resize(vt::CurrentThemeLimits().folderBytes + 1)); // sparse: no disk taken
    }
    const QStringList before = themeFolders();
    for (const QString &page : {inRoot, big}) {
        SCOPED_TRACE(page.toStdString());
        NewThemeInput in;
        in.themeType = 2;
        in.source = page;
        in.title = in.folderName = "Copied";
        // Called without a dialog: the refusal comes back as a value, with the input at fault and
        // the text to show.
        const NewThemeResult r = WriteNewTheme(in);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.field, NewThemeResult::Field::Source);
        // The message has to name the folder, since the page itself is small and readable and the
        // folder is what cannot be copied.
        EXPECT_TRUE(r.message.contains(QFileInfo(page).absolutePath())) << r.message.toStdString();
        EXPECT_EQ(themeFolders(), before);
    }
}

TEST_F(MakeThemeTest, AVideoLargerThanTheRoomLeftMakesNoTheme)
{
    // 3 MiB of room against the video of 4 MiB below, so the copy cannot fit even on an empty
    // disk.
    SmallDisk disk(3 << 20);
    VT_REQUIRE_SMALL_DISK(disk);
    // The program beside an "AppData" folder on the small disk.
    const QString exe = disk.path() + "/prog/";
    ASSERT_TRUE(QDir().mkpath(exe + "Res"));
    ASSERT_TRUE(QDir().mkpath(exe + "AppData"));
    // The settings of the first home are closed before the program folder moves, so that LoadCfg
    // reads those of the new place.
    SettingIni().close();
    SetExePath(exe);
    LoadCfg();
    // If the themes folder had stayed where it was, the copy would not meet the small disk at all.
    ASSERT_TRUE(ThemesPath().startsWith(disk.path())) << ThemesPath().toStdString();
    // The buffer starts with undefined bytes; the loop below gives each one a value from its
    // index, such as 0, 31 and 62 for the first three.
    QByteArray bytes(4 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + i / 977);
    ASSERT_TRUE(WriteTestFile(m_home.path() + "/movie.mp4", bytes));
    const QStringList before = themeFolders();
    NewThemeInput in;
    in.themeType = 1;
    in.source = m_home.path() + "/movie.mp4";
    in.title = in.folderName = "Large";
    // The frame grabber is replaced by one that gives a null image, so the player is not asked to
    // open these made-up bytes.
    const NewThemeResult r = WriteNewTheme(in, [](const QString &) { return QImage(); });
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    // Neither the theme nor a part of the video is left behind.
    EXPECT_EQ(themeFolders(), before);
    // themeFolders leaves out names that start with a dot, so a hidden partial copy would escape
    // the check above.
    QStringList hidden = QDir(ThemesPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(hidden, before);
}

TEST_F(MakeThemeTest, TheVideoChoiceOffersThePlayersFormatsUnderTheirOwnNames)
{
    QString offered;
    // Records the filter and returns an empty path, as a cancelled choice does.
    SetFileChooser([&](QWidget *, const QString &, const QString &filter) {
        offered = filter;
        return QString();
    });
    TFrmImportVideo dialog(nullptr, s_clip);
    dialog.btSelectClick();
    // Two semicolons separate the filters in Qt's file dialogs.
    const QStringList filters = offered.split(";;");
    ASSERT_EQ(filters.size(), 2) << offered.toStdString();
    EXPECT_TRUE(filters[0].startsWith("Video Files (")) << filters[0].toStdString();
    for (const char *ext : {"*.mp4", "*.mkv", "*.webm", "*.mov", "*.avi", "*.wmv"})
        EXPECT_TRUE(filters[0].contains(ext)) << ext;
    EXPECT_EQ(filters[1], "All Files (*)");
}

TEST_F(MakeThemeTest, TheWebDialogShowsItsTitleAndStaysOnTheScreenInBothSteps)
{
    TFrmImportURL dialog;
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.isVisible(); }, 2000));
    // The title is not cut in the first step.
    EXPECT_GT(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) * 2);
    EXPECT_GE(dialog.lbedtURL->width(), 300);
    dialog.lbedtURL->setText("https://example.org");
    dialog.btNext->click();
    ASSERT_TRUE(dialog.isSecondStep());
    const QRect free = dialog.screen()->availableGeometry();
    // The second step shows more boxes and so needs more room. The frame geometry includes the
    // window's border and title bar, which must stay reachable too.
    EXPECT_TRUE(free.contains(dialog.frameGeometry())) << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y()
                                                       << " " << dialog.frameGeometry().width() << "x"
                                                       << dialog.frameGeometry().height() << " in " << free.width()
                                                       << "x" << free.height();
}

TEST_F(MakeThemeTest, AnAddressWithoutSchemeIsStoredAsAWebAddress)
{
    // A missing scheme becomes http, surrounding spaces go and a query stays. An absolute path or
    // a file address is left alone, since it names a local page.
    const struct
    {
        const char *typed, *stored;
    } cases[] = {
        {"www.example.org", "http://www.example.org"},
        {" example.org/a?b=1 ", "http://example.org/a?b=1"},
        {"https://example.org", "https://example.org"},
        {"/srv/page.html", "/srv/page.html"},
        {"file:///srv/page.html", "file:///srv/page.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalisedWebSource(c.typed), c.stored) << c.typed;
}

TEST_F(MakeThemeTest, AChosenPictureBecomesThePreviewAndTheGalleryListsTheNewTheme)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(Qt::blue);
    const QString file = m_home.path() + "/pic.jpg";
    ASSERT_TRUE(picture.save(file));
    // Made before the theme exists, so the higher count at the end shows that an existing gallery
    // takes in the new theme, not that a new one reads the folder.
    TFrmChangeTheme gallery(nullptr);
    const qsizetype listed = gallery.themes().size();

    TFrmImportURL dialog;
    SetFileChooser([&](QWidget *, const QString &, const QString &filter) {
        EXPECT_TRUE(filter.contains("*.jpg"));
        return file;
    });
    // The picture is chosen in the first step and has to survive the change to the second.
    dialog.imgClick();
    dialog.lbedtURL->setText("https://example.org");
    dialog.btNext->click();
    dialog.btNext->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The size of the picture is kept; it is not scaled.
    EXPECT_EQ(QImage(ThemesPath() + "NewTheme/preview.jpg").size(), QSize(400, 300));
    EXPECT_FALSE(vntOf("NewTheme").contains("authorURL"));
    EXPECT_FALSE(vntOf("NewTheme").contains("description"));
    EXPECT_EQ(gallery.themes().size(), listed + 1);
}

TEST_F(MakeThemeTest, TheThirdChoiceStartsTheDesignerWithoutArguments)
{
    const QString designer = ExePath() + "quillmark";
    ASSERT_TRUE(WriteTestFile(designer, "#!/bin/sh\n"));
    // The designer is looked for beside the program, and the file is in place and executable
    // before the dialog is made, so its button is expected to be enabled. The script is not run:
    // the launcher just records the call.
    QFile(designer).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TFrmMakeTheme make;
    EXPECT_EQ(make.windowTitle(), "Make Theme");
    EXPECT_EQ(make.Button3->text(), "Make Active Desktop Theme");
    ASSERT_TRUE(make.Button3->isEnabled());
    make.Button3->click();
    // The empty brackets are the argument list, and the folder after them is the working
    // directory. Comparing the whole list also rules out a second start.
    EXPECT_EQ(m_launcher.calls(), QStringList{QStringLiteral("start %1 [] in %2").arg(designer, ExePath())});
    EXPECT_EQ(make.result(), QDialog::Accepted);
}

TEST_F(MakeThemeTest, AThemeMadeWithTheGalleryClosedIsOfferedToTheDesktop)
{
    const struct
    {
        const char *what;
        bool galleryOpen;
        int answer;
        // The folders expected to reach the callback given to the dialog; empty when the answer is
        // No or nothing is asked.
        QStringList applied;
        int questions;
    } cases[] = {
        {"the gallery closed, Yes", false, AskRequest::Yes, {"NewTheme"}, 1},
        {"the gallery closed, No", false, AskRequest::No, {}, 1},
        {"the gallery open: it lists the theme", true, AskRequest::Yes, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left this folder. With it in place the suggested name would be
        // NewTheme1, and the checks on NewTheme would look at the old theme.
        QDir(ThemesPath() + "NewTheme").removeRecursively();
        m_asker.clear();
        m_asker.setAnswer(c.answer);
        // Destroyed at the end of each round, so an open gallery does not carry over into another
        // case.
        std::unique_ptr<TFrmChangeTheme> gallery;
        if (c.galleryOpen) {
            gallery = std::make_unique<TFrmChangeTheme>(nullptr);
            gallery->show();
        }
        QStringList applied;
        TFrmMakeTheme make(nullptr, [&](const QString &folder) { applied << folder; });
        // The web dialog opens modally: a person fills it in.
        QTimer::singleShot(0, [] {
            // The dialog is created inside the click below, so the test has no pointer to it and
            // searches the top-level windows.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *url = qobject_cast<TFrmImportURL *>(w); url && url->isVisible()) {
                    url->lbedtURL->setText("https://example.org");
                    url->btNext->click();
                    url->btNext->click();
                }
        });
        // This click returns once the web dialog is closed. The timer has to be queued before it:
        // it fires in the dialog's own event loop, and set afterwards it would come too late to
        // fill anything in.
        make.Button2->click();
        // The theme is written in every case; the answer decides only whether it is applied.
        EXPECT_TRUE(QFileInfo(ThemesPath() + "NewTheme/theme.vnt").isFile());
        EXPECT_EQ(applied, c.applied);
        const QList<AskRequest> asked = m_asker.requests();
        ASSERT_EQ(asked.size(), c.questions);
        if (!asked.isEmpty()) {
            EXPECT_TRUE(asked.first().text.contains("NewTheme")) << asked.first().text.toStdString();
        }
    }
}

TEST_F(MakeThemeTest, AFrameOfAFileThatIsNoVideoIsNull)
{
    const QString notVideo = m_home.path() + "/not.mp4";
    ASSERT_TRUE(WriteTestFile(notVideo, "this is text"));
    // Content that cannot be decoded and a path that does not exist end alike, in a null image
    // that the caller can test for.
    EXPECT_TRUE(GrabVideoFrame(notVideo, 3000).isNull());
    EXPECT_TRUE(GrabVideoFrame(m_home.path() + "/missing.mp4", 3000).isNull());
}

} // namespace
