#include "themes/ThemeFirstPage.h"

#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"
#include "platform/ui/PictureCache.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Shapes.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeInfo.h"
#include "themes/ThemeLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <memory>

namespace {

// How long the pictures of the page may take to decode.
constexpr int PictureWaitMs = 5000;

// The large pictures decode on workers and arrive through the event loop.
void waitForPictures()
{
    QElapsedTimer clock;
    clock.start();
    QThreadPool &pool = vt::ui::PictureCache::backgroundPool();
    do {
        pool.waitForDone(int(std::max<qint64>(1, PictureWaitMs - clock.elapsed())));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } while (pool.activeThreadCount() > 0 && clock.elapsed() < PictureWaitMs);
    QCoreApplication::processEvents();
}

} // namespace

QImage RenderThemeFirstPage(const QString &themeName, int maxWidth, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    if (!IsThemeFolderName(themeName))
        return fail(QStringLiteral("there is no theme folder \"%1\"").arg(themeName));
    const QString folder = ThemesPath() + themeName + QLatin1Char('/');
    // The loader shows an empty page for a layout it cannot read: that is
    // no picture of the theme.
    QString refused;
    const QString layout = ThemeFileToRead(ThemeRead::Layout, ThemeFileOf(themeName, QStringLiteral("layout.jui")),
                                           folder, &refused);
    if (!refused.isEmpty())
        return fail(refused);
    if (layout.isEmpty())
        return fail(QStringLiteral("its layout.jui is missing"));
    QString parseError;
    const auto doc = JsonNode::loadFile(layout, &parseError);
    if (!doc || !doc->isObject())
        return fail(parseError.isEmpty() ? QStringLiteral("its layout.jui is no JSON object")
                                         : QStringLiteral("its layout.jui cannot be read: %1")
                                               .arg(WithoutFilePrefix(parseError, layout)));

    TvtThemeInfo info;
    info.Init(ThemeFileOf(themeName, QStringLiteral("theme.vnt")));
    const int width = std::max(1, info.defWidth);
    const int height = std::max(1, info.defHeight);

    auto scene = std::make_unique<vt::ui::Scene>();
    auto *root = new vt::ui::Layout;
    root->setWidth(width);
    root->setHeight(height);
    scene->addItem(root);
    scene->setSceneRect(0, 0, width, height);
    auto loader = std::make_unique<TThemeLoader>(nullptr, themeName, root, true, width, height);
    loader->SetRunsScript(false);
    // The problems go to the debug log; nobody is there to be told.
    loader->messageSink = [](const QString &) {};
    loader->summarySink = [](const QString &) {};
    loader->loadTheme(themeName, nullptr, nullptr, true);
    waitForPictures();

    QSize size(width, height);
    if (maxWidth > 0 && size.width() > maxWidth)
        size = QSize(maxWidth, std::max(1, int(qint64(height) * maxWidth / width)));
    const QImage page = scene->renderToImage(size, Qt::black, QRectF(0, 0, width, height));

    // As the desktop window takes its theme apart: the theme's objects go
    // while the scene still holds them.
    loader.reset();
    delete root;
    scene.reset();
    if (page.isNull())
        return fail(QStringLiteral("its first page could not be drawn"));
    return page;
}
