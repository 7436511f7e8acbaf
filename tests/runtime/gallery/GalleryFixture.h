#pragma once
// What the gallery's tests share: a private home with the program's folders,
// themes written into it, pictures made to order, and a video window that
// writes down what the gallery tells it.
#include "runtime/FrmVTMain.h"
#include "runtime/TrayMenu.h"
#include "runtime/dialogs/RuntimeDialogs.h"
#include "runtime/dialogs/SwitchButton.h"
#include "runtime/gallery/FileChoice.h"
#include "runtime/gallery/FrmChangeTheme.h"
#include "runtime/gallery/GalleryGrid.h"
#include "runtime/gallery/ThumbnailWorker.h"
#include "support/EventLoopWait.h"
#include "support/PrivateHome.h"
#include "support/RuntimeFakes.h"

#include "foundation/DebugLog.h"
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "platform/ini/IniDocument.h"
#include "platform/os/Asker.h"
#include "platform/os/Launcher.h"
#include "themes/ProgramConfig.h"

#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

namespace gallery_test {

using vt_test::waitUntil;

// A video window that writes what the gallery tells it.
class SoundJournalVideo : public FakeVideoWindow
{
public:
    using FakeVideoWindow::FakeVideoWindow;
    void setThemeMute(bool on) override { calls << QStringLiteral("mute %1").arg(on); }
    void setThemeVolume(int v) override { calls << QStringLiteral("volume %1").arg(v); }
    void setThemeRate(double r) override { calls << QStringLiteral("rate %1").arg(r); }
    // Static, because the window is created deep inside the form through the factory; tests read
    // the calls without holding the window. It outlives each test, so SetUp clears it.
    inline static QStringList calls;
};

class SoundJournalFactory : public FakeWindowFactory
{
public:
    // The base takes its copy of the pointer before m_j is moved into, since bases are initialised
    // before members.
    explicit SoundJournalFactory(std::shared_ptr<RuntimeJournal> j) : FakeWindowFactory(j), m_j(std::move(j)) {}
    std::unique_ptr<IVideoWindow> createVideoWindow() override { return std::make_unique<SoundJournalVideo>(m_j); }

private:
    std::shared_ptr<RuntimeJournal> m_j;
};

// The texts go into the JSON unescaped, so a quote or backslash in them must already be escaped by
// the caller.
inline QByteArray themeVnt(const QString &name, int type, const QString &src = QString())
{
    return QStringLiteral("{\"name\":\"%1\",\"author\":\"A. %1\",\"themeType\":%2,\"src\":\"%3\"}")
        .arg(name)
        .arg(type)
        .arg(src)
        .toUtf8();
}

// The right colour starts at width / 2: in a 400 pixel picture, columns 0 to 199 are left and 200
// to 399 right. JPEG is lossy, so compare the colours with near().
inline QByteArray jpeg(QSize size, QColor left, QColor right)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, right.rgb());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// Each channel may be off by up to 39, which absorbs JPEG and scaling losses yet still tells pure
// red from pure blue. Alpha is ignored.
inline bool near(QRgb a, QColor b)
{
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 && qAbs(qBlue(a) - b.blue()) < 40;
}

// Every file below a folder with its contents, by relative name.
inline QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    // Given a folder without a trailing slash, the names start with one, as in "/theme.vnt"; two
    // maps compare equal only if both calls spell the folder's ending alike. Empty folders leave
    // no trace.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        files.insert(f.mid(folder.size()), ReadTestFile(f));
    }
    return files;
}

class GalleryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        InitPaths();
        SetExePath(m_home.path() + QStringLiteral("/prog/"));
        SetDesignerBuild(false);
        SetLauncher(&m_launcher);
        SetAsker(&m_asker);
        LoadCfg();
        SoundJournalVideo::calls.clear();
        // Taken after LoadCfg, so TearDown restores the volume as loaded, whatever the test sets.
        m_savedVolume = DefaultVolume;
    }
    void TearDown() override
    {
        SetFileChooser({});
        SetAsker(nullptr);
        SetLauncher(nullptr);
        DefaultVolume = m_savedVolume;
        ThemeName = QStringLiteral("Default");
        AppClosing = false;
        // The stores are closed while m_home, a member, still exists, so the next test does not
        // carry on with this home's files.
        ConfigIni().close();
        SettingIni().close();
    }

    bool addTheme(const QString &folder, int type = 0, const QByteArray &preview = {})
    {
        bool ok = WriteTestFile(ThemesPath() + folder + "/theme.vnt", themeVnt(folder, type, "v.mp4"));
        // The write stands before "&& ok" so that the preview is attempted even when the theme
        // file failed.
        if (!preview.isEmpty())
            ok = WriteTestFile(ThemesPath() + folder + "/preview.jpg", preview) && ok;
        return ok;
    }
    int indexOf(const TFrmChangeTheme &g, const QString &folder) const
    {
        for (int i = 0; i < g.themes().size(); ++i)
            if (g.themes().at(i).folderName == folder)
                return i;
        return -1;
    }
    QString configValue(const QString &folder, const QString &key)
    {
        IniDocument doc;
        doc.load(ThemesPath() + folder + "/config.ini");
        return doc.value("Theme", key, "<none>");
    }

    PrivateHome m_home;
    RecordingLauncher m_launcher;
    ScriptedAsker m_asker{AskRequest::Yes};
    int m_savedVolume = 40;
};

} // namespace gallery_test
