/*
 * Registers font files with Qt under the family names that themes use, and takes them out again.
 * The legacy name is read straight from the font's name table; where Qt reports other families for
 * the file, a substitution leads from the legacy name to the first of them. One list holds what is
 * registered and drives the duplicate check, the removal and the listings. Changes are announced
 * through a shared counter and a repaint of the widgets, which a caller can hold back while adding
 * fonts.
 */
#include "foundation/ThemeFonts.h"
#include "foundation/Paths.h"


#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QWidget>
#include <QtEndian>

#include <vector>

namespace {

struct PrivateFont {
    QString family;
    QString file;
    // Qt's handle for the file, needed to remove it. Entries reach the list only after Qt has
    // accepted them, so those hold 0 or more.
    int id = -1;
    QString substituted; // the legacy name mapped to the family, if any
};

// Kept in order of registration. Families are unique here without regard to case, because
// AddPrivateFont turns away a family that is already listed.
std::vector<PrivateFont> fonts;
int notifications = 0;

// The family of nameID 1 (Windows platform, English first) of the font's
// name table: the name that GDI and therefore Windows-made themes use.
QString legacyFamily(const QRawFont &raw)
{
    const QByteArray table = raw.fontTable("name");
    // The table starts with a 6-byte header: format, record count and the start of the string
    // area, all big-endian.
    if (table.size() < 6)
        return {};
    const auto *data = reinterpret_cast<const uchar *>(table.constData());
    const int count = qFromBigEndian<quint16>(data + 2);
    const int storage = qFromBigEndian<quint16>(data + 4);
    QString best;
    int bestRank = -1;
    for (int i = 0; i < count; ++i) {
        // Records of 12 bytes follow the header, so record 2 starts at 6 + 24 = 30. A table cut
        // short ends the loop with whatever was found so far.
        const int at = 6 + i * 12;
        if (at + 12 > table.size())
            break;
        const int platform = qFromBigEndian<quint16>(data + at);
        const int language = qFromBigEndian<quint16>(data + at + 4);
        const int nameId = qFromBigEndian<quint16>(data + at + 6);
        const int length = qFromBigEndian<quint16>(data + at + 8);
        const int offset = qFromBigEndian<quint16>(data + at + 10);
        // The string must lie wholly inside the table. Three 16-bit values are added as int, so
        // the sum cannot overflow.
        if (nameId != 1 || platform != 3 || storage + offset + length > table.size())
            continue;
        // US English ranks 2 and other languages 1. A later record must rank higher to replace the
        // name, so the first of equal rank stays.
        const int rank = language == 0x409 ? 2 : 1;
        if (rank <= bestRank)
            continue;
        QString name;
        // The names are big-endian UTF-16, two bytes to a unit; an odd last byte is ignored.
        for (int k = 0; k + 1 < length; k += 2)
            name += QChar(qFromBigEndian<quint16>(data + storage + offset + k));
        best = name;
        bestRank = rank;
    }
    return best;
}

bool isRegistered(const QString &family)
{
    for (const PrivateFont &f : fonts)
        if (f.family.compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void unregister(const PrivateFont &font)
{
    if (font.id >= 0)
        QFontDatabase::removeApplicationFont(font.id);
    if (!font.substituted.isEmpty())
        QFont::removeSubstitutions(font.substituted);
}

} // namespace

QString GetFontFamilyName(const QString &fontFile)
{
    if (!QFileInfo(fontFile).isFile())
        return {};
    // Loading needs some pixel size; the names read below do not depend on it.
    const QRawFont raw(fontFile, 12);
    if (!raw.isValid())
        return {};
    const QString legacy = legacyFamily(raw);
    return legacy.isEmpty() ? raw.familyName() : legacy;
}

QString AddPrivateFont(const QString &fontFile, bool notify)
{
    if (!QFileInfo(fontFile).isFile())
        return {};
    const QString family = GetFontFamilyName(fontFile);
    // A family known already is answered without registering the file again, even when it is a
    // different file.
    if (family.trimmed().isEmpty() || isRegistered(family))
        return family;
    PrivateFont font;
    font.family = family;
    font.file = fontFile;
    font.id = QFontDatabase::addApplicationFont(fontFile);
    // The family is still answered when Qt rejects the file, but nothing is listed, so there is
    // nothing to remove later.
    if (font.id < 0)
        return family;
    const QStringList known = QFontDatabase::applicationFontFamilies(font.id);
    // For a file whose legacy name is "Roboto Light" and which Qt lists as "Roboto", the first is
    // mapped to the second. The name is remembered so that unregister can take the mapping away.
    if (!known.isEmpty() && !known.contains(family, Qt::CaseInsensitive)) {
        QFont::insertSubstitution(family, known.first());
        font.substituted = family;
    }
    fonts.push_back(font);
    if (notify)
        NotifyFontChange();
    return family;
}

void LoadFolderFonts(const QString &folder, bool notify)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    bool found = false;
    QDirIterator it(folder, {QStringLiteral("*.ttf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The theme's own files only: a font that is a link to elsewhere is not registered.
        const QString file = ThemeFileToRead(ThemeRead::Font, it.next());
        if (file.isEmpty())
            continue;
        // Held back here so that a folder of many fonts causes one repaint at the end instead of
        // one per file.
        AddPrivateFont(file, false);
        found = true;
    }
    if (found && notify)
        NotifyFontChange();
}

void RemovePrivateFonts()
{
    if (fonts.empty())
        return;
    for (const PrivateFont &font : fonts)
        unregister(font);
    fonts.clear();
    NotifyFontChange();
}

void RemovePrivateFont(const QString &fontFile, const QString &family)
{
    for (auto it = fonts.begin(); it != fonts.end(); ++it) {
        // A given file decides, narrowed by the family if there is one; without a file the family
        // alone decides. With both empty nothing matches.
        const bool match = !fontFile.isEmpty()
            ? it->file == fontFile && (family.isEmpty() || it->family.compare(family, Qt::CaseInsensitive) == 0)
            : !family.isEmpty() && it->family.compare(family, Qt::CaseInsensitive) == 0;
        if (match) {
            unregister(*it);
            // Erasing invalidates the iterator, so the loop must end here; one call removes at
            // most one font.
            fonts.erase(it);
            NotifyFontChange();
            return;
        }
    }
}

QStringList GetFontFamilyList()
{
    QStringList families;
    QString previous;
    for (const QString &family : QFontDatabase::families()) {
        // Neighbouring names that differ only in case are listed once.
        if (family.startsWith(QLatin1Char('@')) || family.compare(previous, Qt::CaseInsensitive) == 0)
            continue;
        families << family;
        previous = family;
    }
    for (const PrivateFont &font : fonts)
        if (!families.contains(font.family, Qt::CaseInsensitive))
            families << font.family;
    families.sort(Qt::CaseInsensitive);
    // Put in after the sort and the merge, so the empty choice stays first.
    families.prepend(QString());
    return families;
}

QStringList PrivateFontList()
{
    QStringList lines;
    for (const PrivateFont &font : fonts)
        lines << font.family + QLatin1Char('=') + font.file;
    return lines;
}

void NotifyFontChange()
{
    // Counted even where no QApplication exists and no widget can be repainted.
    ++notifications;
    // widgets that cache font metrics lay out again
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *widget : QApplication::allWidgets())
            widget->update();
}

int FontChangeCount()
{
    return notifications;
}
