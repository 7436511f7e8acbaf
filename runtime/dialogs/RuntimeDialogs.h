#pragma once
// The runtime's own dialogs for the main form: the settings and the About
// dialog, each shown modally and freed when it closes; an open settings
// dialog is brought to the front instead of a second one.
#include "runtime/RuntimeServices.h"
#include "runtime/dialogs/FrmAbout.h"
#include "runtime/dialogs/FrmVtSetting.h"

#include <QPointer>

class RuntimeDialogs : public IRuntimeDialogs
{
public:
    bool has(Dialog dialog) const override { return dialog == Settings || dialog == About; }
    void execGallery() override {}
    void raiseGallery() override {}
    void execSettings() override;
    void raiseSettings() override;
    void execAbout() override;
    void execMakeTheme() override {}
    void closeAll() override;

    // The open dialogs, null when closed (tests).
    TFrmVtSetting *settingsDialog() const { return m_settings; }
    TFrmAbout *aboutDialog() const { return m_about; }

private:
    QPointer<TFrmVtSetting> m_settings;
    QPointer<TFrmAbout> m_about;
};
