#pragma once
// A small disk of its own for a test: a tmpfs of a given size mounted on a
// temporary folder, which the test can fill up or make read-only, and which
// is gone again with the object. Mounting needs root (as CI runs): where it
// cannot be done, reason() says why and the test skips with that message.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    // Why the disk could not be mounted.
    QString reason() const { return m_reason; }
    // The mounted folder, without a trailing slash.
    QString path() const { return m_dir.path(); }

    // Takes every free byte with a filler file (named ".filler" at the top),
    // so that the next write of any size fails; false when it could not.
    bool fill();
    // Gives the filler's space back.
    void unfill();
    // Mounts the disk again read-only, or writable.
    bool setReadOnly(bool readOnly);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
    qint64 m_bytes = 0;
};

// Skips the test when the disk is not mounted, naming why.
#define VT_REQUIRE_SMALL_DISK(disk)                                                                               \
    do {                                                                                                          \
        if (!(disk).isMounted())                                                                                  \
            GTEST_SKIP() << "needs a small tmpfs of its own: " << qPrintable((disk).reason());                    \
    } while (false)
