/*
 * Builds the open-dialog filter from the formats Qt can read at the time of the call, joined by
 * spaces into one translated entry: png and jpg give "Pictures (*.png *.jpg)".
 */
#include "designer/frames/PictureImport.h"

#include "foundation/Paths.h"
#include "platform/os/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace vt::frames {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PictureImport", text);
}

} // namespace

QString PictureFileFilter()
{
    QStringList patterns;
    for (const QByteArray &f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    return tr("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace vt::frames
