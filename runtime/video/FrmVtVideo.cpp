/*
 * Shows a video as the desktop's background and keeps it looping. startVideo opens a file and
 * waits for its start; onStarted then sets the loop point in m_dur, and from there tick sends the
 * video back to its beginning and pauses or resumes it around full-screen windows. While m_dur is
 * 0 the tick does nothing. m_userState holds the user's last request and m_waiting the number of
 * the video whose start is awaited. m_isClosing is set first in the destructor, and the timer, the
 * signals and the public controls check it before they touch the player.
 */
#include "runtime/video/FrmVtVideo.h"

#include "runtime/desktop/DeskPlacement.h"
#include "runtime/dialogs/FrmVtSetting.h"
#include "runtime/video/MMTimer.h"
#include "runtime/video/MpvPlayer.h"
#include "runtime/video/SleepWatch.h"

#include "foundation/DebugLog.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeInfo.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

const QString ThemeSection = QStringLiteral("Theme");

// The full-screen flag as the debug log writes it (-1 true, 0 false).
QString flagText(bool on)
{
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

// A web address is no absolute path to QFileInfo and so fails here like a missing file.
bool isLocalFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isAbsolute() && info.isFile();
}

} // namespace

TFrmVtVideo::TFrmVtVideo(std::unique_ptr<VideoPlayer> player, DeskPlacement *placement)
    : TFrmDeskBase(placement, ThemeWindowKind::Video), m_player(std::move(player))
{
    if (!m_player)
        m_player = std::make_unique<MpvPlayer>();
    setWindowTitle(QStringLiteral("Vantora"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
    if (QWidget *surface = m_player->surface()) {
        surface->setParent(this);
        surface->setGeometry(rect());
    }
    m_tmpos = new TMMTimer(this);
    m_tmpos->SetInternal(10);
    m_tmpos->OnTimer = [this](TMMTimer *) { tick(); };
    // Passes the number awaited at that moment. A start reported after the timeout already counted
    // arrives with 0 and is ignored.
    connect(m_player.get(), &VideoPlayer::started, this, [this] { onStarted(m_waiting); });
    connect(&SleepWatch::instance(), &SleepWatch::resumed, this, &TFrmVtVideo::resumeAfterSleep);
    // The global mute and the default volume changed in the settings.
    connect(&RuntimeSettings::instance(), &RuntimeSettings::applied, this, [this] {
        if (!m_isClosing)
            applyThemeSound();
    });
}

TFrmVtVideo::~TFrmVtVideo()
{
    m_isClosing = true;
    m_tmpos->SetEnabled(false);
    m_player->stop();
    // The surface belongs to this window now; the player goes first so
    // that nothing draws into a surface being freed.
    m_player.reset();
}

QString TFrmVtVideo::CurrentThemeVideo()
{
    TvtThemeInfo info;
    info.Init(CurThemeInfoFile());
    // Without a source the result stays empty, so startVideo has nothing to open and logs nothing.
    return info.src.isEmpty() ? QString() : CombinePath(CurThemePath(), info.src);
}

void TFrmVtVideo::showWindow()
{
    FormShow();
    if (m_firstShow) {
        m_firstShow = false;
        startVideo(CurrentThemeVideo());
    }
}

void TFrmVtVideo::hideWindow()
{
    hide();
}

void TFrmVtVideo::startVideo(const QString &file)
{
    // Timer, loop point and awaited number are cleared before the new file is opened, so that
    // neither the old loop point nor a late timeout of the earlier video acts on the new one.
    m_tmpos->SetEnabled(false);
    m_dur = 0;
    m_waiting = 0;
    applyThemeSound();
    if (!isLocalFile(file)) {
        // Nothing to play: the tick finds no loop point and does nothing.
        if (!file.isEmpty())
            DebugLog(QStringLiteral("video not found: %1").arg(file));
        m_tmpos->SetEnabled(true);
        return;
    }
    m_player->open(file);
    // If video 1 is replaced by video 2 within the five seconds, the timeout of 1 comes with
    // serial 1 while m_waiting is 2, and onStarted drops it.
    const int serial = m_waiting = ++m_serial;
    QTimer::singleShot(StartTimeoutMs, this, [this, serial] { onStarted(serial); });
}

void TFrmVtVideo::playVideo(const QString &source)
{
    if (m_isClosing)
        return;
    startVideo(source);
}

void TFrmVtVideo::onStarted(int serial)
{
    // Only the first of "started" and the timeout counts, and only for the
    // video opened last.
    if (!serial || serial != m_waiting || m_isClosing)
        return;
    m_waiting = 0;
    // A video of 10 s gets its loop point at 9.85 s. A duration of 0 gives a negative value, which
    // tick treats as no loop point.
    m_dur = m_player->duration() - LoopMargin;
    m_tmpos->SetEnabled(true);
    Q_EMIT videoStarted();
}

// Reads the saved settings anew, at the start of a video and when the program's settings are
// applied. The speed is kept in percent: 150 becomes a rate of 1.5.
void TFrmVtVideo::applyThemeSound()
{
    // The theme's own mute, or the program's.
    m_player->setMute(ReadConfigBool(ThemeSection, QStringLiteral("mute"), false) || IsGlobalMute);
    m_player->setVolume(ReadConfigInt(ThemeSection, QStringLiteral("volume"), DefaultVolume));
    m_player->setRate(ReadConfigInt(ThemeSection, QStringLiteral("speed"), 100) / 100.0);
}

void TFrmVtVideo::setThemeMute(bool on)
{
    // Turning the theme's mute off does not lift the program's global mute.
    if (m_player)
        m_player->setMute(on || IsGlobalMute);
}

QRect TFrmVtVideo::FitCover(QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRect(QPoint(0, 0), area);
    // A 1920x1080 picture in a 1280x1024 area has the ratios 0.667 and 0.948; the larger gives
    // 1820x1024 placed at x = -270, y = 0, so 270 pixels are cut on each side.
    const double scale = std::max(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    const int w = int(RoundHalfEven(picture.width() * scale));
    const int h = int(RoundHalfEven(picture.height() * scale));
    const int x = -int(RoundHalfEven((w - area.width()) / 2.0));
    const int y = -int(RoundHalfEven((h - area.height()) / 2.0));
    return QRect(x, y, w, h);
}

void TFrmVtVideo::resizeEvent(QResizeEvent *e)
{
    TFrmDeskBase::resizeEvent(e);
    // The player crops its picture to cover the surface itself.
    if (QWidget *surface = m_player ? m_player->surface() : nullptr)
        surface->setGeometry(rect());
}

void TFrmVtVideo::tick()
{
    if (m_isClosing) {
        m_tmpos->SetEnabled(false);
        return;
    }
    // Written as !(m_dur > 0) so that a loop point that is not a number also counts as none.
    if (m_userState == QLatin1String("pause") || !(m_dur > 0))
        return;
    const bool fullScreen = FullScreenActive.load();
    const VideoPlayer::State state = m_player->state();
    if (!fullScreen) {
        if (state == VideoPlayer::Playing) {
            if (m_player->position() >= m_dur) {
                m_player->setPosition(0);
                m_player->play();
            }
        } else if (state == VideoPlayer::Paused) {
            // A pause by the user has already left above, so a player found paused here was held
            // by a full-screen window and may go on.
            m_player->play();
            DebugTrace(QStringLiteral("G_IsExistsFullWindow = ") + flagText(fullScreen));
        }
    } else if (state == VideoPlayer::Playing) {
        m_player->pause();
        DebugTrace(QStringLiteral("G_IsExistsFullWindow = ") + flagText(fullScreen) + QStringLiteral("  playState=")
                 + QString::number(int(state)));
    }
}

void TFrmVtVideo::VideoPlay()
{
    if (m_isClosing)
        return;
    m_userState = QStringLiteral("play");
    m_player->play();
    m_tmpos->SetEnabled(true);
}

void TFrmVtVideo::VideoPause()
{
    if (m_isClosing)
        return;
    m_userState = QStringLiteral("pause");
    m_player->pause();
    // With the tick off, the end of a full-screen window cannot start the video again; VideoPlay
    // turns it back on.
    m_tmpos->SetEnabled(false);
}

void TFrmVtVideo::VideoStop()
{
    if (m_isClosing)
        return;
    // The loop point is kept, so VideoPlay can take up the loop again without opening the file
    // anew.
    m_userState = QStringLiteral("stop");
    m_player->stop();
    m_tmpos->SetEnabled(false);
}

double TFrmVtVideo::PlaySpeed() const
{
    return m_isClosing ? 0 : m_player->rate();
}

void TFrmVtVideo::SetPlaySpeed(double rate)
{
    if (!m_isClosing)
        m_player->setRate(rate);
}

int TFrmVtVideo::Volume() const
{
    return m_isClosing ? 0 : m_player->volume();
}

void TFrmVtVideo::SetVolume(int volume)
{
    if (!m_isClosing)
        m_player->setVolume(volume);
}

void TFrmVtVideo::resumeAfterSleep()
{
    if (m_isClosing)
        return;
    // The file is not opened again and m_dur stays valid; a new "started" from the player finds
    // m_waiting at 0 and changes nothing.
    m_player->stop();
    m_player->play();
}
