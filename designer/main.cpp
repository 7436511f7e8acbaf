/*
 * Starts the theme designer, or answers a command-line question without opening a window. The
 * arguments are sorted first: an unknown option ends the program with code 2, while help and
 * version text is printed under a plain QCoreApplication and needs no display. Otherwise the
 * display is checked, the application object is made, and the shared settings are loaded in a
 * fixed order before the main form exists. The form then gets its dialog hooks and the arguments,
 * and decides whether the event loop runs at all.
 */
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
#include "platform/ipc/RuntimeFolder.h"
#include "platform/os/ProgramStart.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"

#include <QApplication>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace {

enum class Asked { Design, Help, Version, Invalid };

// The options come first, wherever they stand; any other argument is the
// theme to open ("editTheme:NAME"), read by the form.
Asked askedFor(int argc, char **argv, QString *wrong)
{
    // Help wins at once and version beats an unknown option on either side: "--bad --version" ends
    // as Version, "--bad --help" as Help. With "--bad --worse" the first one is reported, since
    // only Design can turn into Invalid. This runs before QApplication sees the arguments, so the
    // toolkit's own options, such as "-platform", are refused too.
    Asked asked = Asked::Design;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return Asked::Help;
        if (argument == QLatin1String("--version"))
            asked = Asked::Version;
        else if (argument.startsWith(QLatin1Char('-')) && asked == Asked::Design) {
            *wrong = argument;
            asked = Asked::Invalid;
        }
    }
    return asked;
}

QString usageText()
{
    // One call fills all three places, so a folder name that itself contains "%2" is printed as it
    // is.
    return QStringLiteral("Usage: quillmark [editTheme:NAME]\n"
                          "Makes and edits the themes that Vantora shows on the desktop.\n"
                          "Without a theme, or when NAME is not installed, it asks for a new theme.\n"
                          "\n"
                          "Commands:\n"
                          "  editTheme:NAME     open the installed theme NAME\n"
                          "  -h, --help         show this help and end\n"
                          "      --version      show the version and end\n"
                          "\n"
                          "Data folder:    %1 (Themes)\n"
                          "Runtime folder: %2 (the socket %3)")
        .arg(ChooseDataRootPath(), RuntimeFolder::location(), QString::fromLatin1(DesignerWindowClass));
}

} // namespace

int main(int argc, char *argv[])
{
    LocalSocket::ignoreBrokenPipes();
    QString wrong;
    const Asked asked = askedFor(argc, argv, &wrong);
    if (asked == Asked::Invalid) {
        PrintLine(stderr, QStringLiteral("quillmark: unknown option \"%1\"; see \"quillmark --help\"").arg(wrong));
        return 2;
    }
    if (asked != Asked::Design) {
        // Without a display and without writing anything.
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("quillmark"));
        InitPaths();
        if (!PrintLine(stdout, asked == Asked::Help ? usageText() : QStringLiteral("quillmark " VT_VERSION_TEXT))) {
            PrintLine(stderr, QStringLiteral("quillmark: cannot write to standard output: %1")
                                  .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return 1;
        }
        return 0;
    }
    // One line rather than the toolkit's abort.
    if (const QString problem = DisplayProblem(); !problem.isEmpty()) {
        PrintLine(stderr, QStringLiteral("quillmark: ") + problem);
        return 1;
    }
    // On Unix the constructor takes the locale from the environment, so the LC_NUMERIC reset below
    // must stay after it.
    QApplication app(argc, argv);
    EndDisplayCheck();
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
    // Declared after app and so destroyed before it, as widgets need a living application object.
    designer::TFrmQuillmark form;
    // Both hooks are set before FormShow, which already acts on the arguments.
    form.newThemeDialog = designer::AskNewTheme;
    if (designer::TRatioController *ratio = form.ratio())
        ratio->newRatioDialog = [&form] { return designer::AskNewRatio(&form) ? CurLayoutFileName : QString(); };
    // False means there is nothing to edit, which ends the program normally with code 0.
    if (!form.FormShow(QApplication::arguments()))
        return 0;
    return QApplication::exec();
}
