#pragma once
// The runtime's own dialogs for the main form: the theme gallery, the theme
// maker, the settings and the About dialog, each shown modally and freed when
// it closes; an open gallery or settings dialog is brought to the front
// instead of a second one.
#include "runtime/RuntimeServices.h"
#include "runtime/dialogs/FrmAbout.h"
#include "runtime/dialogs/FrmVtSetting.h"

#include <QPointer>

class TFrmChangeTheme;
class TFrmMakeTheme;

class RuntimeDialogs : public IRuntimeDialogs
{
public:
    bool has(Dialog) const override { return true; }
    void setMainForm(TFrmVTMain *mainForm) override { m_main = mainForm; }
    void execGallery() override;
    void raiseGallery() override;
    void execSettings() override;
    void raiseSettings() override;
    void execAbout() override;
    void execMakeTheme() override;
    void closeAll() override;

    // The open dialogs, null when closed (tests).
    TFrmVtSetting *settingsDialog() const { return m_settings; }
    TFrmAbout *aboutDialog() const { return m_about; }
    TFrmChangeTheme *galleryDialog() const;
    TFrmMakeTheme *makeThemeDialog() const;

private:
    TFrmVTMain *m_main = nullptr;
    QPointer<TFrmChangeTheme> m_gallery;
    QPointer<TFrmMakeTheme> m_makeTheme;
    QPointer<TFrmVtSetting> m_settings;
    QPointer<TFrmAbout> m_about;
};
