#pragma once
// Makes the gallery's missing thumbnails on a thread of its own: for every
// theme without a cached thumbnail but with a "preview.jpg", the picture is
// fitted into 128 by 128, saved as "<folder>.jpg" in the thumbnail folder and
// handed to the user-interface thread. A theme whose picture cannot be read
// or saved is skipped. Deleting the worker stops it after the picture under
// way and waits for it.
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

class QThread;

class ThumbnailWorker : public QObject
{
    Q_OBJECT
public:
    struct Job
    {
        QString folderPath; // the theme's folder, ending with "/"
        QString folderName;
    };

    // The cached thumbnail of a theme folder.
    static QString ThumbnailFile(const QString &thumbnailFolder, const QString &folderName);
    // The thumbnail folder: "Preview" of the cache folder.
    static QString ThumbnailFolder();

    ThumbnailWorker(QList<Job> jobs, QString thumbnailFolder, QObject *parent = nullptr);
    ~ThumbnailWorker() override;

    void start();
    void stop();
    bool isRunning() const;

Q_SIGNALS:
    // On the user-interface thread, one per thumbnail made.
    void thumbnailReady(const QString &folderName, const QImage &thumbnail);
    void finished();

private:
    void run();

    QList<Job> m_jobs;
    QString m_folder;
    std::atomic<bool> m_stop{false};
    QThread *m_thread = nullptr;
};
