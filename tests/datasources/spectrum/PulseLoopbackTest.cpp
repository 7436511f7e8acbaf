// The spectrum source against a sound server of the test's own: a private
// PulseAudio with one null sink, a tone played into it, and the labels
// following the tone as it changes. The server listens on a socket in a
// temporary folder, suspends its output after a second of idling, and is
// stopped at the end.
#include "datasources/SpectrumData.h"

#include "platform/audio/PulseLoopbackCapture.h"
#include "support/EventLoopWait.h"
#include "support/SceneHostFake.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A binding that ignores what it is told: the tests call UpdateLabels() themselves and read the
// results from the host.
class Watcher : public QObject, public vt::scene::IYBindingIntf
{
public:
    void UpdateBindingValue(QObject *) override {}
    void RemoveBindDs(QObject *) override {}
};

// Starts a fresh server for each test and points this process and the player at it. The source is
// declared after the host and the watcher, so it is destroyed before them.
class PrivateSoundServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here also skips the test body, but TearDown still runs, which is why it copes
        // with a server that was never started.
        for (const char *tool : {"pulseaudio", "paplay", "sox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(dir.isValid());
        // The folder must exist before the server tries to create its socket in it.
        QDir(dir.path()).mkdir(QStringLiteral("pulse"));
        socket = dir.filePath(QStringLiteral("pulse/native"));
        // Home, runtime and state folders all move into the temporary folder, and the session bus
        // and display are removed, so the server neither finds nor disturbs the sound setup of the
        // desktop.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir.filePath(QStringLiteral("pulse")));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), dir.filePath(QStringLiteral("pulse")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::MergedChannels);
        // It stays in the foreground so that QProcess can stop it. No default script is read,
        // hence the modules are named one by one: the socket, the silent output and the one that
        // suspends it when idle. The server itself must not exit while no client is connected.
        server.start(QStringLiteral("pulseaudio"),
                     {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                      QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                      QStringLiteral("--log-target=stderr"),
                      QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                      QStringLiteral("--load=module-null-sink sink_name=vtnull rate=48000"),
                      QStringLiteral("--load=module-suspend-on-idle timeout=1")});
        ASSERT_TRUE(server.waitForStarted(5000));
        // A started process is not yet a listening one; the socket file shows that its module is
        // loaded. On a timeout the merged output gives the reason.
        ASSERT_TRUE(vt_test::waitUntil([&] { return QFileInfo::exists(socket); }, 10000))
            << server.readAll().toStdString();
        // The capture runs inside this process and reads the variable from here. The player is a
        // child with its own copy of the environment, so it needs the entry separately.
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        playerEnv = env;
        playerEnv.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
        // Each tone lasts 20 seconds, longer than the 10 seconds bandLeads() is given, so it
        // cannot run out during the wait.
        for (int hz : {1000, 5000}) {
            const QString file = dir.filePath(QStringLiteral("tone%1.wav").arg(hz));
            ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("48000"),
                                         QStringLiteral("-c"), QStringLiteral("2"), file, QStringLiteral("synth"),
                                         QStringLiteral("20"), QStringLiteral("sine"), QString::number(hz),
                                         QStringLiteral("vol"), QStringLiteral("0.5")}),
                      0);
        }
    }
    void TearDown() override
    {
        // Clients go before the server: first the player, then the source with its capture. The
        // server gets five seconds to end by itself before it is killed.
        stopPlayer();
        source.reset();
        qunsetenv("PULSE_SERVER");
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000)) {
                server.kill();
                server.waitForFinished(2000);
            }
        }
    }
    void play(int hz)
    {
        // Only one tone may sound at a time, or two bands would stand out and neither would lead.
        stopPlayer();
        player.setProcessEnvironment(playerEnv);
        player.start(QStringLiteral("paplay"), {dir.filePath(QStringLiteral("tone%1.wav").arg(hz))});
        ASSERT_TRUE(player.waitForStarted(5000));
    }
    void stopPlayer()
    {
        if (player.state() == QProcess::NotRunning)
            return;
        // Cuts the tone off at once instead of letting the file play out; the wait is needed
        // before the same QProcess can start again.
        player.kill();
        player.waitForFinished(2000);
    }
    QString label(int k) { return host.GetLabel(QStringLiteral("music.Percent%1").arg(k)); }
    // Reads the bands every 50 ms until the band stands out; false after
    // the timeout.
    bool bandLeads(int band, int timeoutMs)
    {
        return vt_test::waitUntil(
            [&] {
                // Takes fresh values on every try, since the labels change only when the source is
                // updated.
                source->UpdateLabels();
                const int lead = label(band).toInt();
                if (lead < 40)
                    return false;
                // The direct neighbours are left out because a tone spills into them. Every other
                // band must stay below half the lead: with a lead of 41 the half is 20, so 19
                // passes and 20 does not.
                for (int k = 0; k < source->ItemCount(); ++k)
                    if (std::abs(k - band) > 1 && label(k).toInt() >= lead / 2)
                        return false;
                vt_test::pump(45);
                return true;
            },
            timeoutMs);
    }

    QTemporaryDir dir;
    QString socket;
    QProcess server;
    QProcess player;
    QProcessEnvironment playerEnv;
    FakeSceneHost host;
    Watcher watcher;
    std::unique_ptr<TVtSpectrumData> source;
};

} // namespace

TEST_F(PrivateSoundServer, TheLabelsFollowTheToneThatPlays)
{
    source = std::make_unique<TVtSpectrumData>(&host, std::make_unique<vt::audio::PulseLoopbackCapture>());
    source->SetName(QStringLiteral("music"));
    source->AddBinding(&watcher);
    ASSERT_TRUE(vt_test::waitUntil([&] { return source->capture()->isStarted(); }, 10000))
        << source->capture()->error().toStdString();

    // Read only after the capture has started, because the band of a tone depends on the actual
    // rate.
    const int rate = source->capture()->sampleRate();
    const auto bandOf = [&](double hz) {
        // Rounds to the nearest bin of a 2048-point transform. At a rate of 48000, 1000 Hz is
        // 42.67 and gives bin 43, and 5000 Hz gives 213. The band is the first whose last bin is
        // not below that.
        const int bin = int(hz * 2048 / rate + 0.5);
        const QVector<int> ends = TVtSpectrumData::BandEnds(source->ItemCount());
        for (int k = 0; k < ends.size(); ++k)
            if (bin <= ends[k])
                return k;
        return -1;
    };
    const int low = bandOf(1000);
    const int high = bandOf(5000);
    // If both tones fell into one band, the change from one to the other would prove nothing.
    ASSERT_NE(low, high);

    play(1000);
    EXPECT_TRUE(bandLeads(low, 10000)) << "band " << low << ": " << label(low).toStdString();
    play(5000);
    EXPECT_TRUE(bandLeads(high, 10000)) << "band " << high << ": " << label(high).toStdString();
    EXPECT_LT(label(low).toInt(), label(high).toInt());
    stopPlayer();
    // Once nothing plays the bands fall back to the minimum.
    EXPECT_TRUE(vt_test::waitUntil(
        [&] {
            source->UpdateLabels();
            return label(high) == QStringLiteral("1");
        },
        10000));
}

TEST_F(PrivateSoundServer, AnIdleOutputIsLeftToSleepAndWakesForTheNextSound)
{
    // Recording must not keep the output awake: in silence the server
    // suspends it and the capture receives nothing, so its thread sleeps.
    auto *capture = new vt::audio::PulseLoopbackCapture();
    // The source takes ownership; the plain pointer is kept for framesCaptured() and is valid as
    // long as the source is.
    source = std::make_unique<TVtSpectrumData>(&host, std::unique_ptr<vt::audio::AudioCapture>(capture));
    source->SetName(QStringLiteral("music"));
    source->AddBinding(&watcher);
    ASSERT_TRUE(vt_test::waitUntil([&] { return capture->isStarted(); }, 10000)) << capture->error().toStdString();
    // Asleep means that not a single frame arrives within 700 ms. The first tries may fail, as the
    // server waits a second before it suspends the output, so they are repeated for up to 15
    // seconds.
    const auto captureSleeps = [&] {
        return vt_test::waitUntil(
            [&] {
                const qint64 before = capture->framesCaptured();
                vt_test::pump(700);
                return capture->framesCaptured() == before;
            },
            15000);
    };
    const int band = [&] {
        const int bin = int(1000.0 * 2048 / capture->sampleRate() + 0.5);
        const QVector<int> ends = TVtSpectrumData::BandEnds(source->ItemCount());
        // The same choice of band as in the test above; the ends must be in ascending order for
        // this search.
        return int(std::lower_bound(ends.begin(), ends.end(), bin) - ends.begin());
    }();
    // The second round is the point: the tone has to wake an output and a capture that the first
    // round left asleep.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        play(1000);
        EXPECT_TRUE(bandLeads(band, 10000)) << "band " << band << ": " << label(band).toStdString();
        stopPlayer();
        EXPECT_TRUE(captureSleeps()) << capture->framesCaptured() << " frames and counting";
        // One update after the sleep must be enough to bring every band to the minimum, although
        // no new frames arrive to push the old sound out.
        source->UpdateLabels();
        for (int k = 0; k < source->ItemCount(); ++k)
            EXPECT_EQ(label(k), QStringLiteral("1")) << k;
    }
}

// Uses no fixture, so it runs even where the sound tools are not installed.
TEST(SoundServer, WithoutOneTheCaptureFailsAtOnceWithAReason)
{
    QTemporaryDir dir;
    // Names a socket that does not exist in a folder that does, so the connection has nothing to
    // reach.
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath(QStringLiteral("none"))).toUtf8());
    vt::audio::PulseLoopbackCapture capture;
    // The failure is reported through the state and not by the constructor, so it has to be waited
    // for.
    EXPECT_TRUE(vt_test::waitUntil([&] { return capture.state() == vt::audio::AudioCapture::State::Failed; }, 5000));
    EXPECT_FALSE(capture.error().isEmpty());
    qunsetenv("PULSE_SERVER");
}
