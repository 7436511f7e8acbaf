/*
 * Creates a theme folder after asking the user for its name. AskNewTheme proposes a free name,
 * runs a modal dialog and, on OK, passes the cleaned text to MakeNewThemeFolder, which makes the
 * folder and writes theme.vnt into it. A failure is shown while the dialog stays open, so the user
 * can try another name.
 */
#include "designer/dialogs/NewThemeStandIn.h"

#include "designer/dialogs/HudBase.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeInfo.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace designer {

// The error pointer must not be null, since it is written without a check.
bool MakeNewThemeFolder(const QString &name, QString *error)
{
    const QString folder = ThemesPath() + name;
    // The check has to come before mkpath, which also succeeds for a folder that is already there.
    if (name.isEmpty() || QFileInfo::exists(folder)) {
        *error = Lang(QStringLiteral("A theme named \"%1\" exists already.")).arg(name);
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *error = Lang(QStringLiteral("The folder %1 cannot be made.")).arg(folder);
        return false;
    }
    TvtThemeInfo info;
    info.name = name;
    return info.SaveToFile(folder + QStringLiteral("/theme.vnt"), error);
}

QString AskNewTheme(QWidget *parent)
{
    int n = 1;
    // Takes the first free number: with NewTheme1 and NewTheme2 present, n ends at 3.
    while (QFileInfo::exists(ThemesPath() + QStringLiteral("NewTheme%1").arg(n)))
        ++n;
    QPointer<TfrmHudBase> dialog = new TfrmHudBase(parent);
    dialog->setCaption(QStringLiteral("New Theme"));
    auto *box = new QVBoxLayout(dialog->layRoot());
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new QLabel(Lang(QStringLiteral("Theme name")), dialog->layRoot()));
    auto *edit = new QLineEdit(QStringLiteral("NewTheme%1").arg(n), dialog->layRoot());
    edit->setObjectName(QStringLiteral("edtThemeName"));
    box->addWidget(edit);
    box->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog->layRoot());
    buttons->button(QDialogButtonBox::Ok)->setText(Lang(QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Lang(QStringLiteral("Cancel")));
    box->addWidget(buttons);
    QString made;
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [&made, edit, dialog] {
        const QString name = SanitizeFileName(edit->text().trimmed());
        QString error;
        if (!MakeNewThemeFolder(name, &error)) {
            ShowMsgBox(error, 1);
            // Returning without accept keeps the dialog and the typed text.
            return;
        }
        // Captured by reference: exec below blocks, so the local outlives the call.
        made = name;
        dialog->accept();
    });
    // The dialog frees itself when closed.
    dialog->exec();
    return made;
}

} // namespace designer
