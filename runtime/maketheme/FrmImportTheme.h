#pragma once
// The two dialogs that make a theme by themselves: a video theme from a video
// file (TFrmImportVideo) and a web theme from a web address or a local page
// (TFrmImportURL, first the address, then "Next" shows the theme's
// information). Both suggest "NewTheme" (or the first free "NewTheme<n>") as
// title and folder and the computer's name as author; Done checks every box,
// writes the theme under Themes and refreshes an open gallery.
#include "runtime/maketheme/NewTheme.h"

#include <QDialog>

#include <functional>

// The file dialog's filters for a video: the formats the player plays, then
// every file.
QString VideoFileFilter();

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TFrmImportTheme : public QDialog
{
    Q_OBJECT
public:
    void refreshLang();
    // Chooses the preview picture.
    void imgClick();
    // Sets the preview picture from a file; false when it cannot be read.
    bool setPicture(const QString &file);
    // Checks and writes the theme; true when it was written (the dialog then
    // closes with OK).
    bool done();
    virtual void btNextClick();
    // Runs the slow part of making a theme on a worker, with a progress
    // dialog over `parent`, and returns when it has ended.
    static void runWithProgress(QWidget *parent, const std::function<void()> &work, const NewThemeProgress &progress);

    QLabel *lbURL = nullptr;
    QLineEdit *lbedtURL = nullptr;
    QGroupBox *gbinfo = nullptr;
    QLineEdit *lbedtFolderName = nullptr;
    QLineEdit *lbedtName = nullptr;
    QLineEdit *lbedtAuthor = nullptr;
    QLineEdit *lbedtAuthorURL = nullptr;
    QLineEdit *lbedtDesc = nullptr;
    QLabel *img = nullptr;
    QPushButton *btNext = nullptr;
    // The last message shown (tests).
    QString lastMessage() const { return m_lastMessage; }
    // The folder of the theme written last.
    QString writtenFolder() const { return m_written; }

protected:
    TFrmImportTheme(int themeType, QWidget *parent);

    int m_themeType;
    QString m_picture;
    QString m_lastMessage;
    QString m_written;
    QLabel *m_captions[6] = {};
    QPushButton *m_select = nullptr; // the video dialog's "Select..."
};

class TFrmImportVideo : public TFrmImportTheme
{
    Q_OBJECT
public:
    // videoFile: put into the video box; empty: the choice opens when the
    // dialog is shown.
    explicit TFrmImportVideo(QWidget *parent = nullptr, const QString &videoFile = QString());
    void btSelectClick();
    void btNextClick() override;

    QPushButton *btSelect = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

class TFrmImportURL : public TFrmImportTheme
{
    Q_OBJECT
public:
    explicit TFrmImportURL(QWidget *parent = nullptr);
    // First step: shows the theme's information; then Done.
    void btNextClick() override;
    bool isSecondStep() const { return m_step == 1; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_step = 0;
};

// The choice of kind: a video theme, a web theme, or the designer for a
// desktop theme.
class TFrmMakeTheme : public QDialog
{
    Q_OBJECT
public:
    // apply: switches to a theme by its folder name; a theme made while the
    // gallery is closed is offered to it (the gallery shows it otherwise).
    explicit TFrmMakeTheme(QWidget *parent = nullptr, std::function<void(const QString &)> apply = {});
    void Button1Click();
    void Button2Click();
    void Button3Click();

    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;

private:
    void offerToApply(const TFrmImportTheme &made);

    std::function<void(const QString &)> m_apply;
};
