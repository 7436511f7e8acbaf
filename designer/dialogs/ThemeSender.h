// Taking the open theme out of the designer: Preview saves it and has the
// local Vantora show it on the desktop until Back; Send packs the saved theme
// folder and hands it to the receivers chosen in the device list, one after
// the other, logging each step (and, when chosen, the local Vantora loads it
// too).
//
// Receivers are reached through a transport. The one shipped is a folder per
// receiver under the data root (Outbox/<receiver>/): a program that watches
// such a folder receives the package as "<theme>.zip". Nothing here knows or
// keeps a password: a transport that needs one asks the user for it.
#pragma once

#include "designer/dialogs/DeviceDirectory.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;

namespace designer {

class TFrmQuillmark;

class IThemeReceiverTransport : public IDeviceDirectory
{
public:
    // False when the receiver refuses the connection.
    virtual bool connectTo(const RemoteDevice &device) = 0;
    // One stream: the description (the theme's name) and the whole package.
    // False, with the reason in *error, when it did not arrive.
    virtual bool sendStream(const RemoteDevice &device, const QString &description, const QByteArray &content,
                            QString *error) = 0;
};

// Receivers are the sub-folders of one folder (DataRootPath + "Outbox/" by
// default), in name order; a package arrives as "<description>.zip" in the
// receiver's folder, written whole or not at all.
class TOutboxTransport : public IThemeReceiverTransport
{
public:
    explicit TOutboxTransport(const QString &folder = QString());

    QString folder() const { return m_folder; }
    QList<RemoteDevice> devices() const override;
    void search() override;
    bool connectTo(const RemoteDevice &device) override;
    bool sendStream(const RemoteDevice &device, const QString &description, const QByteArray &content,
                    QString *error) override;

    // Called when a search ends (the device list refills).
    std::function<void()> onSearchEnded;

private:
    QString receiverFolder(const RemoteDevice &device) const;
    QString m_folder;
};

// The zip of the current theme folder in the cache ("designing_theme.zip"):
// every file under its path relative to the theme folder, "/" separators, no
// folder of its own at the top. False, with the reason, when it could not be
// made.
bool MakeDesigningPackage(QString *packageFile, QString *error);

// The theme Vantora shows for the user, as its settings file holds it now;
// empty when none is stored.
QString DesktopThemeName();

// The top bar's Preview, Back and Send buttons and what they do.
class TThemeSender : public QWidget
{
    Q_OBJECT
public:
    explicit TThemeSender(QWidget *parent = nullptr);

    // What the commands use of the designer (the main form fills them; tests
    // record instead).
    std::function<bool()> save;
    // The folder name of the theme being edited.
    std::function<QString()> themeName;
    std::function<void(const QString &)> log;
    std::function<void(bool)> showLog;
    std::function<void(const QString &)> message;
    // The text command to the runtime; with startWhenAbsent a runtime that
    // does not run is started with the command.
    std::function<bool(const QString &text, bool startWhenAbsent)> sendToRuntime;
    // The theme the user has on the desktop (Vantora keeps it in the
    // settings); Back brings it back after a preview.
    std::function<QString()> userTheme;
    // The device list shown modally; true when it ended with OK.
    std::function<bool(IDeviceDirectory *devices)> showDeviceList;
    std::shared_ptr<IThemeReceiverTransport> transport;

    bool isPreviewing() const { return m_previewing; }
    bool firstSend = true;

    void sbtPreviewClick();
    void sbtBackToDesignerClick();
    // fromButton false (a right-button release) always shows the device list.
    void sbtRemoteRunClick(bool fromButton);
    // Forgets the chosen receivers and searches again.
    void FindWalls();
    void SendThemePackToDevice();

    QWidget *layTopCenterDesign() const { return m_design; }
    QWidget *layTopCenterPrev() const { return m_prev; }
    QToolButton *sbtPreview() const { return m_sbtPreview; }
    QToolButton *sbtBackToDesigner() const { return m_sbtBack; }
    QToolButton *sbtRemoteRun() const { return m_sbtRemoteRun; }

    void RefreshLang();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void say(const QString &text);
    void logLine(const QString &text);
    bool runtime(const QString &text, bool start);

    bool m_previewing = false;
    QString m_userTheme;
    QWidget *m_design = nullptr;
    QWidget *m_prev = nullptr;
    QToolButton *m_sbtPreview = nullptr;
    QToolButton *m_sbtRemoteRun = nullptr;
    QToolButton *m_sbtBack = nullptr;
};

// The buttons in the main form's top bar, wired to the form.
TThemeSender *CreateThemeSender(TFrmQuillmark &form, QWidget *topBar);

} // namespace designer
