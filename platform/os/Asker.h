#pragma once
// Questions put to the user in a message box. Everything that asks goes
// through the current asker, so tests answer instead of a person.
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

struct AskRequest {
    enum class Icon { Information, Error, Question };
    // Answer codes of the buttons, as theme scripts and stored settings know
    // them.
    enum Button { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    QString caption;
    QString text;
    Icon icon = Icon::Information;
    // The buttons in order, each an answer code and its (translated) text.
    QList<QPair<int, QString>> buttons;
    int defaultButton = Ok;
};

class Asker
{
public:
    virtual ~Asker() = default;
    // The code of the button chosen; closing the box answers Cancel when
    // there is a Cancel button, else the first button.
    virtual int ask(const AskRequest &request) = 0;
};

// The asker in use: a top-most QMessageBox unless one was set. May be called
// from any thread; the box is shown on the user-interface thread and the
// caller waits for the answer.
Asker &CurrentAsker();
// nullptr restores the message box. The caller keeps ownership.
void SetAsker(Asker *asker);

// Shows a top-most QMessageBox on the user-interface thread.
class MessageBoxAsker : public Asker
{
public:
    int ask(const AskRequest &request) override;
};

// Tests: records every request and answers with the next queued answer, or
// with the fixed answer when the queue is empty. Thread-safe.
class ScriptedAsker : public Asker
{
public:
    explicit ScriptedAsker(int answer = AskRequest::Ok) : answer_(answer) {}
    int ask(const AskRequest &request) override;
    void queueAnswer(int answer);
    void setAnswer(int answer);
    QList<AskRequest> requests() const;
    void clear();

private:
    mutable QMutex mutex_;
    int answer_;
    QList<int> queued_;
    QList<AskRequest> requests_;
};
