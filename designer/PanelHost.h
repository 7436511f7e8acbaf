// The main form as the property frames see it (vt::frames::IFramesHost):
// the loader, the tree's refreshes, messages, the script's functions and
// picture import. The pickers it offers come with their own dialogs.
#pragma once

#include "designer/frames/FramesHost.h"

namespace designer {

class TFrmQuillmark;

class TPanelHost : public vt::frames::IFramesHost
{
public:
    explicit TPanelHost(TFrmQuillmark *form) : m_form(form) {}

    TThemeLoader *ThemeLoader() override;
    QIcon SelectedNodeIcon() override;
    void UpdateTreeNodeByObj(QObject *obj) override;
    void UpdateSelection(QObject *obj) override;
    void InvalidateDesigner() override;
    void ShowMessage(const QString &text) override;
    void ShowSelectColor(vt::frames::TColorButton *button) override;
    void ShowTagPicker(QWidget *anchor, QLineEdit *edit, QPlainTextEdit *memo) override;
    QString ShowFontManager(const QString &family, QWidget *anchor,
                            const std::function<void(const QString &family)> &tryFamily) override;
    QStringList ScriptFunctions() override;
    QString ImportPicture(QWidget *parent) override;
    QStringList ImportPictures(QWidget *parent, const QString &filter, bool multiple,
                               const QString &subFolder) override;
    QString ChooseFile(QWidget *parent, const QString &title, bool folder) override;
    bool GoToEventAction(const QString &boxText, const QString &eventValue, const QString &defaultName,
                         const std::function<void(const QString &name)> &bind) override;

private:
    TFrmQuillmark *m_form;
};

} // namespace designer
