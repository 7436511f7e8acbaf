// vantora-firstframe: draws the first page of a desktop theme into a picture
// file for the gallery's thumbnail, in a process of its own so that loading
// the theme touches nothing of the theme the program shows (ThemeFirstPage.h).
//
//   vantora-firstframe <program folder> <theme folder name> <picture file> <width>
//
// The program folder is the runtime's own, so that this process finds the
// same data root. Exit code 0 when the picture was written; otherwise one
// line "vantora-firstframe: <reason>" on stderr.
#include "foundation/EditMode.h"
#include "foundation/Paths.h"
#include "platform/os/AtomicFile.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeFirstPage.h"

#include <QApplication>

#include <cstdio>

namespace {

int failWith(const QString &reason)
{
    std::fprintf(stderr, "vantora-firstframe: %s\n", qPrintable(reason));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Nothing is ever shown: no window system is needed or touched.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return failWith(QStringLiteral("usage: vantora-firstframe <program folder> <theme> <picture file> <width>"));
    bool widthOk = false;
    const int width = args.at(4).toInt(&widthOk);
    if (!widthOk || width <= 0)
        return failWith(QStringLiteral("the width \"%1\" is no positive number").arg(args.at(4)));
    InitPaths();
    QString exe = args.at(1);
    if (!exe.endsWith(QLatin1Char('/')))
        exe += QLatin1Char('/');
    SetExePath(exe);
    SetDesignerBuild(false);
    InitDirs();
    QString error;
    const QImage page = RenderThemeFirstPage(args.at(2), width, &error);
    if (page.isNull())
        return failWith(error);
    if (!vt::os::WriteImageAtomic(args.at(3), page.convertToFormat(QImage::Format_RGB32), "PNG", -1, &error))
        return failWith(error);
    return 0;
}
