#pragma once
// The program's full-screen flag: FullScreenActive is true while another
// program covers the screen (see FullScreenWatch for the rule) and automatic
// pausing is on (IsAutoPauseWhenHaveFullScreenWin). Hook input is ignored and
// the video wallpaper pauses while it is set.
//
// The watching runs on a thread of its own and wakes only when windows
// change; the flag is written there and read anywhere. changed() is emitted
// on the user-interface thread.
#include "runtime/RuntimeServices.h"

#include <QObject>

#include <atomic>
#include <memory>

class OurWindowIds;

namespace vt::x11 {
class FullScreenWatch;
}

class FullScreenWatcher : public QObject, public IFullScreenWatcher
{
    Q_OBJECT
public:
    // ours: the theme windows to leave out; null: those of
    // DeskPlacement::instance() when the watcher starts.
    explicit FullScreenWatcher(std::shared_ptr<const OurWindowIds> ours = {}, QObject *parent = nullptr);
    ~FullScreenWatcher() override;

    // The one that runs, or null (for the settings dialog).
    static FullScreenWatcher *instance();

    void start() override;
    void terminate() override;

    // Reads IsAutoPauseWhenHaveFullScreenWin again (after the settings
    // changed); with it off the flag is cleared at once.
    void settingsChanged();
    // Another program covers the screen, whatever the setting says.
    bool covered() const;

Q_SIGNALS:
    void changed(bool fullScreenActive);

private:
    void publish();

    std::shared_ptr<const OurWindowIds> m_ours;
    std::unique_ptr<vt::x11::FullScreenWatch> m_watch;
    std::atomic<bool> m_autoPause{true};
    bool m_last = false;
};
