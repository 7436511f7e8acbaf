#pragma once
// A private home for a test: HOME and the XDG folders point into a temporary
// folder for the life of the object, and come back afterwards. Code that
// caches folders (the path unit) is refreshed by the test itself.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <utility>

class PrivateHome
{
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // A folder of its own for XDG_RUNTIME_DIR (mode 0700), set from now on.
    QString useRuntimeFolder();

private:
    void set(const char *name, const QString &value);

    QTemporaryDir m_dir;
    QList<std::pair<const char *, QByteArray>> m_saved;
};

// Writes a file, making its folder; false when it cannot be written.
bool WriteTestFile(const QString &path, const QByteArray &bytes);
// The whole file, empty when it cannot be read.
QByteArray ReadTestFile(const QString &path);
// The object of a JSON file as the programs write it (UTF-8 with a
// byte-order mark, which the toolkit's reader does not take); empty when
// it cannot be read.
QJsonObject ReadTestJson(const QString &path);
