#pragma once
// Files, folders and short texts the user picks in a dialog. Every dialog of
// both programs that picks one goes through the current chooser, so tests
// answer instead of a person, as they do for the asker (Asker.h).
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

struct ChooseRequest {
    enum class Kind { OpenFile, OpenFiles, Folder, Text };

    Kind kind = Kind::OpenFile;
    QPointer<QWidget> parent;
    QString title;
    // The folder the dialog starts in (files and folders).
    QString folder;
    // Name filters as QFileDialog takes them ("Pictures (*.png *.jpg)").
    QString filter;
    // Text: the prompt beside the box and the text it starts with.
    QString label;
    QString text;
};

struct ChooseAnswer {
    bool chosen = false; // false: cancelled
    QStringList files;   // files and folders
    QString text;        // Text
    QString file() const { return files.value(0); }
};

class Chooser
{
public:
    virtual ~Chooser() = default;
    // Shows the dialog and waits for it.
    virtual ChooseAnswer choose(const ChooseRequest &request) = 0;
    // Shows the dialog and returns at once; done runs on the user-interface
    // thread when the dialog closes (not at all when its parent went first).
    // The base waits for choose().
    virtual void chooseLater(const ChooseRequest &request, std::function<void(const ChooseAnswer &)> done);
};

// The chooser in use: the platform's dialogs unless one was set.
Chooser &CurrentChooser();
// nullptr restores the dialogs. The caller keeps ownership.
void SetChooser(Chooser *chooser);

// The platform's file and text dialogs; chooseLater opens them window-modal
// without a nested loop.
class DialogChooser : public Chooser
{
public:
    ChooseAnswer choose(const ChooseRequest &request) override;
    void chooseLater(const ChooseRequest &request, std::function<void(const ChooseAnswer &)> done) override;
};

// Tests: records every request and answers with the next queued answer, or
// cancels when the queue is empty.
class ScriptedChooser : public Chooser
{
public:
    ChooseAnswer choose(const ChooseRequest &request) override;
    // Queues a chosen file (or folder, or text for a text request); an
    // empty text queues a cancel.
    void queue(const QString &choice);
    void queueFiles(const QStringList &files);
    QList<ChooseRequest> requests() const;

private:
    mutable QMutex mutex_;
    QList<ChooseAnswer> queued_;
    QList<ChooseRequest> requests_;
};

// The current chooser's answer; empty (false for a text) when cancelled.
QString ChooseOpenFile(QWidget *parent, const QString &title, const QString &folder = QString(),
                       const QString &filter = QString());
QStringList ChooseOpenFiles(QWidget *parent, const QString &title, const QString &folder = QString(),
                            const QString &filter = QString());
QString ChooseFolder(QWidget *parent, const QString &title, const QString &folder = QString());
// text holds the start text and, when true is answered, the new one.
bool ChooseText(QWidget *parent, const QString &title, const QString &label, QString &text);
