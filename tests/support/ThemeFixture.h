#pragma once
// A private data root for tests of the theme loader: HOME points into a
// temporary folder, the program configuration is loaded there, and fixture
// theme folders from tests/themes/data are copied into its Themes folder.
// Header only; for test programs linked against the themes layer.

#include "foundation/EditMode.h"
#include "foundation/IniStore.h"
#include "foundation/Paths.h"
#include "support/PrivateHome.h"
#include "themes/ProgramConfig.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

class ThemeFixture
{
public:
    ThemeFixture()
    {
        InitPaths();
        m_exe = m_home.path() + QStringLiteral("/prog/");
        QDir().mkpath(m_exe + QStringLiteral("Res"));
        SetExePath(m_exe);
        SetDesignerBuild(false);
        LoadCfg();
    }
    ~ThemeFixture() { SettingIni().close(); }

    static QString dataDir() { return QStringLiteral(VT_TEST_DATA_DIR "/themes/data/"); }

    // Copies tests/themes/data/<name> into the Themes folder as `as`.
    bool install(const QString &name, const QString &as = QString()) const
    {
        const QString from = dataDir() + name;
        const QString to = ThemesPath() + (as.isEmpty() ? name : as);
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        bool ok = QFileInfo(from).isDir();
        while (it.hasNext()) {
            const QString f = it.next();
            const QString target = to + f.mid(from.size());
            QDir().mkpath(QFileInfo(target).path());
            QFile::remove(target);
            ok = QFile::copy(f, target) && ok;
        }
        return ok;
    }

    // A theme folder made of the given files (relative name to content).
    bool write(const QString &theme, const QMap<QString, QByteArray> &files) const
    {
        bool ok = true;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            ok = WriteTestFile(ThemesPath() + theme + QLatin1Char('/') + it.key(), it.value()) && ok;
        return ok;
    }

    QString home() const { return m_home.path(); }

private:
    PrivateHome m_home;
    QString m_exe;
};
