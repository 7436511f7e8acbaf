#pragma once
// A private data root for the designer's tests: HOME points into a temporary
// folder, the process runs as the designer, the program configuration is
// loaded there, and questions are answered by a scripted asker. Themes come
// from the shipped resources or from the test data folders.
#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "platform/os/Asker.h"
#include "platform/os/Chooser.h"
#include "support/PrivateHome.h"
#include "support/ThemeFixture.h"
#include "themes/ProgramConfig.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

class DesignerFixture
{
public:
    DesignerFixture()
    {
        InitPaths();
        m_exe = m_home.path() + QStringLiteral("/prog/");
        QDir().mkpath(m_exe + QStringLiteral("Res"));
        SetExePath(m_exe);
        SetDesignerBuild(true);
        LoadCfg();
        SetAsker(&asker);
        SetChooser(&chooser);
    }
    ~DesignerFixture()
    {
        SetAsker(nullptr);
        SetChooser(nullptr);
        SettingIni().close();
        SetDesignerBuild(false);
        AppClosing = false;
    }
    DesignerFixture(const DesignerFixture &) = delete;
    DesignerFixture &operator=(const DesignerFixture &) = delete;

    static QString shippedThemes() { return QStringLiteral(VT_SOURCE_DIR "/resources/Themes/"); }
    static QString dataDir() { return QStringLiteral(VT_TEST_DATA_DIR "/"); }

    // Copies a folder into the Themes folder as `as`.
    static bool copyTheme(const QString &from, const QString &as)
    {
        return ThemeFixture::CopyFolder(from, ThemesPath() + as, QDir::Files | QDir::Hidden);
    }
    bool installDefault(const QString &as = QStringLiteral("Default")) const
    {
        return copyTheme(shippedThemes() + QStringLiteral("Default"), as);
    }

    QString home() const { return m_home.path(); }

    ScriptedAsker asker{AskRequest::No};
    // Every file, folder and text dialog: cancelled unless an answer is queued.
    ScriptedChooser chooser;

private:
    PrivateHome m_home;
    QString m_exe;
};
