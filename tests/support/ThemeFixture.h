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
#include "themes/ThemeLoader.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <memory>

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
        return CopyFolder(dataDir() + name, ThemesPath() + (as.isEmpty() ? name : as));
    }

    // Copies every file below `from` to the same place below `to`, replacing
    // what is there; false when `from` is no folder or a copy failed.
    static bool CopyFolder(const QString &from, const QString &to, QDir::Filters filters = QDir::Files)
    {
        QDirIterator it(from, filters, QDirIterator::Subdirectories);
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

// A scene with a root control of the given size and a run-mode loader on it
// whose messages and load summaries are collected instead of shown.
class ThemeStage
{
public:
    explicit ThemeStage(int width = 400, int height = 300)
    {
        root = new vt::ui::Layout;
        root->setWidth(width);
        root->setHeight(height);
        scene.addItem(root);
        loader = std::make_unique<TThemeLoader>(nullptr, QString(), root, false, width, height);
        loader->messageSink = [this](const QString &m) { messages << m; };
        loader->summarySink = [this](const QString &s) { summaries << s; };
    }
    ~ThemeStage()
    {
        loader.reset();
        delete root;
    }
    ThemeStage(const ThemeStage &) = delete;
    ThemeStage &operator=(const ThemeStage &) = delete;

    vt::ui::Scene scene;
    vt::ui::Layout *root = nullptr;
    std::unique_ptr<TThemeLoader> loader;
    QStringList messages;
    QStringList summaries;
};
