/*
 * Redirects environment variables into a temporary folder and restores them on destruction, and
 * reads and writes small test files. Each change goes through set(), which saves the old value
 * first, so the destructor can undo the changes from the saved list.
 */
#include "PrivateHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

PrivateHome::PrivateHome()
{
    set("HOME", m_dir.path());
    set("XDG_CONFIG_HOME", m_dir.path() + QStringLiteral("/.config"));
    set("XDG_DATA_HOME", m_dir.path() + QStringLiteral("/.local/share"));
}

PrivateHome::~PrivateHome()
{
    // Backwards, so a variable set twice gets its first saved value back.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        const auto &[name, value] = *it;
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

void PrivateHome::set(const char *name, const QString &value)
{
    // A null value marks a variable that was not set, and the destructor unsets it again. The list
    // keeps the name pointer, not a copy, so names must outlive the object; string literals do.
    m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    qputenv(name, value.toUtf8());
}

QString PrivateHome::useRuntimeFolder()
{
    const QString folder = m_dir.path() + QStringLiteral("/run");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    set("XDG_RUNTIME_DIR", folder);
    return folder;
}

bool WriteTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject ReadTestJson(const QString &path)
{
    QByteArray bytes = ReadTestFile(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QJsonDocument::fromJson(bytes).object();
}
