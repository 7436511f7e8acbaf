/*
 * Holds a launcher's settings, mirrors them into labels and opens the target on a thread of its
 * own. A changed path, caption or icon calls Refresh, while parameters, folder and window mode are
 * stored without one. OpenShortcut copies the settings and the context of the command on the
 * calling thread, then leaves the worker to run detached, so nothing in the worker points back to
 * the source. The timer is switched off again wherever this class handles enabling.
 */
#include "datasources/ShortcutData.h"

#include "datasources/SettingPageShortcut.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "foundation/Shell.h"
#include "foundation/UserInput.h"
#include "foundation/ValueText.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <thread>

namespace {

// Atomic because each worker adds to it from its own thread while another thread may be reading
// it.
std::atomic<int> opensFinished{0};

} // namespace

TvtShortcutData::TvtShortcutData(QObject *AOwner) : TvtDataSource(AOwner)
{
    Timer()->SetEnabled(false);
    Timer()->OnTimer = nullptr;
}

TvtShortcutData::~TvtShortcutData()
{
    // Marks the source before its members go, so that an UpdateLabels call from here on stops at
    // its IsFreeing test.
    BeginFreeing();
}

void TvtShortcutData::SetPath(const QString &v)
{
    if (v == m_path)
        return;
    m_path = v;
    Refresh();
}

void TvtShortcutData::SetDisplayName(const QString &v)
{
    if (v == m_displayName)
        return;
    m_displayName = v;
    Refresh();
}

void TvtShortcutData::SetIcon(const QString &v)
{
    if (v == m_icon)
        return;
    m_icon = v;
    Refresh();
}

void TvtShortcutData::SetEnabled(bool)
{
    // The argument is dropped on purpose: asking for true must not start a timer either.
    Timer()->SetEnabled(false);
}

void TvtShortcutData::InitFinished()
{
    TvtDataSource::InitFinished();
    // Switched off once more after the base's step, so the timer is off whatever that step did
    // with it.
    Timer()->SetEnabled(false);
    Refresh();
}

QStringList TvtShortcutData::LabelNames()
{
    return {QStringLiteral("Path"),    QStringLiteral("Icon"),  QStringLiteral("ShowCmd"),  QStringLiteral("DisplayName"),
            QStringLiteral("HotKey"), QStringLiteral("Param"), QStringLiteral("Directory")};
}

void TvtShortcutData::UpdateLabels()
{
    TvtDataSource::UpdateLabels();
    if (IsFreeing())
        return;
    SetLabel(QStringLiteral("Path"), m_path);
    SetLabel(QStringLiteral("Icon"), m_icon);
    SetLabel(QStringLiteral("ShowCmd"), QString::number(m_showcmd));
    SetLabel(QStringLiteral("DisplayName"), m_displayName);
    SetLabel(QStringLiteral("HotKey"), QString::number(m_hotKey));
    SetLabel(QStringLiteral("Param"), m_param);
    SetLabel(QStringLiteral("Directory"), m_directory);
}

bool TvtShortcutData::Cmd(const QString &aCmd)
{
    if (SameTextTrim(aCmd, QStringLiteral("OpenShortcut"))) {
        OpenShortcut();
        return true;
    }
    return TvtDataSource::Cmd(aCmd);
}

QString TvtShortcutData::ThemeId() const
{
    vt::scene::IYAppIntf *app = ia();
    if (!app)
        return QString();
    // The cleaning drops a trailing slash, without which fileName would return an empty text:
    // "/themes/Blue/" becomes "/themes/Blue" and gives "Blue".
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(app->GetRootPath()));
    return QFileInfo(root).fileName();
}

void TvtShortcutData::OpenShortcut()
{
    const QString path = m_path;
    const QString param = m_param;
    const QString directory = m_directory;
    const int showcmd = m_showcmd;
    ShellContext context;
    context.fromUserInput = IsUserInputActive();
    context.themeId = ThemeId();
    // The worker has only its copies: the source may go away meanwhile.
    try {
        std::thread([path, param, directory, showcmd, context] {
            RunShellCommand(path, param, directory, showcmd, context);
            opensFinished.fetch_add(1);
        }).detach();
    } catch (...) {
        // Reached when the thread could not be started. The attempt still counts as finished, so
        // code waiting for the count to rise does not wait forever.
        opensFinished.fetch_add(1);
    }
}

int TvtShortcutData::OpensFinished()
{
    return opensFinished.load();
}

void TvtShortcutData::SaveConfig()
{
    const QString section = objectName().trimmed();
    // Without a name there is no section to write to, and in edit mode the configuration is left
    // as it is.
    if (section.isEmpty() || IsEditMode)
        return;
    TvtDataSource::SaveConfig();
    // Enabled and interval are written as constants, because this source is always enabled and
    // does not use its timer.
    WriteConfigBool(section, QStringLiteral("enabled"), true);
    WriteConfigInt(section, QStringLiteral("interval"), 1000, 1000);
    WriteConfigStr(section, QStringLiteral("Path"), m_path, QString());
    WriteConfigStr(section, QStringLiteral("DisplayName"), m_displayName, QString());
    WriteConfigStr(section, QStringLiteral("Icon"), GetShortPath(m_icon), QString());
    WriteConfigStr(section, QStringLiteral("Param"), m_param, QString());
    WriteConfigStr(section, QStringLiteral("Directory"), m_directory, QString());
    WriteConfigInt(section, QStringLiteral("Showcmd"), m_showcmd, 1);
    SaveConfigIni();
}

TFmSettingPageBase *TvtShortcutData::InitSettingPage()
{
    return TFmSettingPageBase::Create<TFmSettingPageShortcut>(this);
}
