#include "designer/FrmQuillmark.h"
#include "designer/actions/FmAction.h"
#include "designer/canvas/RatioBar.h"
#include "designer/dialogs/FrmCreateTheme.h"
#include "foundation/DebugLog.h"
#include "foundation/EditMode.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/ScreenInfo.h"
#include "platform/ipc/LocalSocket.h"
#include "themes/ProgramConfig.h"

#include <QApplication>

#include <clocale>

int main(int argc, char *argv[])
{
    LocalSocket::ignoreBrokenPipes();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmark"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmark"));
    // Number texts of the libraries underneath must not follow the locale.
    std::setlocale(LC_NUMERIC, "C");
    // The designer's behaviour of the shared layers, once, before anything
    // is read.
    SetDesignerBuild(true);
    SetDebugLogFile(DefaultDebugLogFile(QStringLiteral("quillmark")));
    InitUserLocale();
    InitPaths();
    InitScreen();
    LoadCfg();

    designer::actions::InstallActionEditor();
    designer::TFrmQuillmark form;
    form.newThemeDialog = designer::AskNewTheme;
    if (designer::TRatioController *ratio = form.ratio())
        ratio->newRatioDialog = [&form] { return designer::AskNewRatio(&form) ? CurLayoutFileName : QString(); };
    if (!form.FormShow(QApplication::arguments()))
        return 0;
    return QApplication::exec();
}
