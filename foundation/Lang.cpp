/*
 * Holds the language choice and the loaded language file, and translates texts by looking them up
 * there. Callers set a file path, often one found by ResolveLangFile; the first lookup then opens
 * the document, and later ones reuse it until the path changes or ResetLang runs. GetLangText
 * finds whole texts, while GetLangDetail works line by line and also matches keys with
 * placeholders. A separate JSON document with strings is loaded on demand in the same way. This
 * state sits in one LangState under langLock, and helpers ending in Locked expect the caller to
 * hold that lock.
 */
#include "foundation/Lang.h"

#include "foundation/DebugLog.h"
#include "platform/ini/IniDocument.h"
#include "platform/json/JsonNode.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QLocale>
#include <QRecursiveMutex>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct LangState {
    bool localeRead = false;
    QString userLocale;
    QString langName;
    // Kept apart from langName so that a name set to an empty text still counts as set and does
    // not fall back to the locale.
    bool langNameSet = false;
    QString langPath;
    QString iniFilePath;
    // Filled when the document is opened, so it is empty before the first lookup.
    QString displayName;
    // Null means not opened yet; a lookup then tries to open the file.
    std::unique_ptr<IniDocument> document;
    QString stringsPath;
    std::unique_ptr<JsonNode> strings;
    struct Template
    {
        QRegularExpression match;
        QList<QString> placeholders; // of the captures, in order ("%1", "%s")
        QString translation;
        // Number of characters outside the placeholders, used to rank the templates.
        qsizetype literalLength;
    };
    std::vector<Template> templates; // longest literal text first
    bool templatesBuilt = false;
    bool missLogRead = false;
    QString missLog;
    // Lower-case texts already noted, so each goes to the log once.
    QSet<QString> missed;
};

// recursive: opening the document writes a debug line, and callers may
// translate while holding nothing else of ours
QRecursiveMutex langLock;
LangState state;

QString localeName(const QLocale &locale)
{
    const QString name = locale.name();
    // These names carry no language, so English stands in for them.
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return QStringLiteral("en");
    return name;
}

void readLocaleLocked()
{
    if (!state.localeRead) {
        state.userLocale = localeName(QLocale::system());
        state.localeRead = true;
    }
}

// The language file is UTF-8 whatever it looks like: a UTF-8 mark is skipped.
void openDocumentLocked()
{
    DebugTrace(QStringLiteral("LangIniFilePath=") + state.iniFilePath);
    state.document.reset();
    QFile file(state.iniFilePath);
    // If the file cannot be read, the empty document is installed all the same, and later lookups
    // do not try to open it again.
    auto document = std::make_unique<IniDocument>();
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // Passing through QString replaces invalid sequences, so the parser gets valid UTF-8. The
        // mark is put back in front to make it read the bytes as UTF-8.
        document->parse(QByteArrayLiteral("\xEF\xBB\xBF") + QString::fromUtf8(bytes).toUtf8());
    }
    state.displayName = document->value(QStringLiteral("Lang"), QStringLiteral("LangName"),
                                        QStringLiteral("LangName"));
    state.document = std::move(document);
    // The templates come from the old document, so they go with it and are rebuilt when
    // GetLangDetail next needs them.
    state.templates.clear();
    state.templatesBuilt = false;
}

void buildTemplatesLocked()
{
    if (state.templatesBuilt || !state.document)
        return;
    state.templatesBuilt = true;
    static const QRegularExpression placeholder(QStringLiteral("%[1-9s]"));
    const QString section = QStringLiteral("Lang");
    for (const QString &key : state.document->keys(section)) {
        // Keys without a placeholder need no pattern; detailLineLocked finds them by direct
        // lookup.
        if (!key.contains(placeholder))
            continue;
        LangState::Template t;
        QString pattern = QStringLiteral("^");
        qsizetype at = 0;
        t.literalLength = 0;
        for (const QRegularExpressionMatch &m : placeholder.globalMatch(key)) {
            const QString literal = key.mid(at, m.capturedStart() - at);
            // Literal parts are escaped and each placeholder becomes a capture. "Cannot open %1:
            // %2" gives the parts "Cannot open " and ": ", thus a literalLength of 12 + 2 = 14.
            pattern += QRegularExpression::escape(literal) + QStringLiteral("(.*?)");
            t.literalLength += literal.size();
            t.placeholders << m.captured();
            at = m.capturedEnd();
        }
        // Adds what follows the last placeholder and anchors the end; without the anchor the last
        // lazy capture could stay empty.
        pattern += QRegularExpression::escape(key.mid(at)) + QLatin1Char('$');
        t.literalLength += key.size() - at;
        t.match = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                                  | QRegularExpression::DotMatchesEverythingOption);
        t.translation = state.document->value(section, key, key);
        state.templates.push_back(std::move(t));
    }
    // The first match wins, so the most specific pattern must come first. A key that is just "%1"
    // has length 0, matches any line and ends up last. Equal lengths keep the order in which the
    // document lists them.
    std::stable_sort(state.templates.begin(), state.templates.end(),
                     [](const LangState::Template &a, const LangState::Template &b) {
                         return a.literalLength > b.literalLength;
                     });
}

QString detailLineLocked(const QString &line, int depth)
{
    if (line.trimmed().isEmpty())
        return line;
    const QString section = QStringLiteral("Lang");
    // A whole-line entry takes precedence over templates, and it is still tried at the depth where
    // templates no longer are.
    if (state.document->hasKey(section, line))
        return state.document->value(section, line, line);
    // Ends the recursion: a key such as "%1" captures the same line again and would otherwise
    // never stop.
    if (depth > 4)
        return line;
    for (const LangState::Template &t : state.templates) {
        const QRegularExpressionMatch m = t.match.match(line);
        if (!m.hasMatch())
            continue;
        QString out = t.translation;
        // Group 0 is the whole match, hence i + 1. Captures are translated too: in "Cannot open
        // a.txt: Access denied" the second one can have its own entry. Replacing by placeholder
        // name lets a translation put them in another order.
        for (int i = 0; i < t.placeholders.size(); ++i)
            out.replace(t.placeholders.at(i), detailLineLocked(m.captured(i + 1), depth + 1));
        return out;
    }
    return line;
}

void recordMissLocked(const QString &text)
{
    // The environment is read once, and not at all when SetLangMissLog has already chosen a path.
    if (!state.missLogRead) {
        state.missLog = qEnvironmentVariable("VT_LANG_MISSES");
        state.missLogRead = true;
    }
    // The table's keys compare without case.
    if (state.missLog.isEmpty() || state.missed.contains(text.toLower()))
        return;
    // Noted before the file is opened, so a log that cannot be written is not tried again for the
    // same text.
    state.missed.insert(text.toLower());
    QFile file(state.missLog);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(text.toUtf8() + '\n');
}

} // namespace

QString ResolveLangFile(const QString &folder, const QString &langName)
{
    if (folder.isEmpty())
        return QString();
    // The search goes from the exact name to the bare language, then to any region of that
    // language, then to English. For "zh_HK" that means zh_HK.txt, zh.txt, the first zh_*.txt and
    // en_US.txt.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QString exact = base + langName + QStringLiteral(".txt");
    if (!langName.isEmpty() && QFileInfo(exact).isFile())
        return exact;
    // "en_GB.UTF-8", "en-CA", "C", "POSIX": the language part.
    QString language = langName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    // Cuts at each separator in turn: "de_AT.UTF-8" becomes "de_AT" and then "de".
    language = language.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    if (language.isEmpty() || language == QLatin1String("c") || language == QLatin1String("posix"))
        language = QStringLiteral("en");
    const QString plain = base + language + QStringLiteral(".txt");
    if (QFileInfo(plain).isFile())
        return plain;
    // Sorted by name, so the choice does not depend on the order the file system gives: zh_CN.txt
    // comes before zh_TW.txt.
    QStringList sameLanguage = QDir(base).entryList({language + QStringLiteral("_*.txt")}, QDir::Files, QDir::Name);
    if (!sameLanguage.isEmpty())
        return base + sameLanguage.constFirst();
    // Every text the program shows has an English wording there.
    const QString english = base + QStringLiteral("en_US.txt");
    // When nothing exists the exact path is returned anyway; GetLangText and GetLangDetail check
    // for the file themselves and then give the text back untranslated.
    return QFileInfo(english).isFile() ? english : exact;
}

QString UserLocale()
{
    QMutexLocker lock(&langLock);
    readLocaleLocked();
    return state.userLocale;
}

void InitUserLocale()
{
    QMutexLocker lock(&langLock);
    // Forces a fresh read, where UserLocale would answer with the remembered value.
    state.localeRead = false;
    readLocaleLocked();
}

QString LangName()
{
    QMutexLocker lock(&langLock);
    readLocaleLocked();
    return state.langNameSet ? state.langName : state.userLocale;
}

void SetLangName(const QString &name)
{
    QMutexLocker lock(&langLock);
    // Changes the name only; the language file in use stays until SetLangIniFilePath is called.
    state.langName = name;
    state.langNameSet = true;
}

QString LangPath()
{
    QMutexLocker lock(&langLock);
    return state.langPath;
}

void SetLangPath(const QString &folder)
{
    QMutexLocker lock(&langLock);
    // A non-empty folder is stored with a trailing slash, so file names can be appended directly.
    state.langPath = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString LangIniFilePath()
{
    QMutexLocker lock(&langLock);
    return state.iniFilePath;
}

void SetLangIniFilePath(const QString &path)
{
    QMutexLocker lock(&langLock);
    // The same path keeps the loaded document, so edits to the file on disk are not picked up this
    // way.
    if (path == state.iniFilePath)
        return;
    state.iniFilePath = path;
    state.document.reset();
    state.displayName.clear();
}

QString LangDisplayName()
{
    QMutexLocker lock(&langLock);
    return state.displayName;
}

QString GetLangText(const QString &text, const QString &section, const QString &key)
{
    if (text.trimmed().isEmpty())
        return text;
    QMutexLocker lock(&langLock);
    // Without a key the text itself is the key. In both cases the text is the answer when nothing
    // is found.
    const QString ident = key.isEmpty() ? text : key;
    if (state.iniFilePath.isEmpty()) {
        recordMissLocked(ident);
        return text;
    }
    if (!state.document) {
        // Tested at each lookup while no document is open, so a file that appears later is still
        // found.
        if (!QFileInfo(state.iniFilePath).isFile()) {
            recordMissLocked(ident);
            return text;
        }
        openDocumentLocked();
    }
    if (!state.document->hasKey(section, ident)) {
        recordMissLocked(ident);
        return text;
    }
    return state.document->value(section, ident, text);
}

QString GetLangDetail(const QString &text)
{
    if (text.trimmed().isEmpty())
        return text;
    QMutexLocker lock(&langLock);
    if (state.iniFilePath.isEmpty())
        return text;
    if (!state.document) {
        if (!QFileInfo(state.iniFilePath).isFile())
            return text;
        openDocumentLocked();
    }
    // Must follow the opening above, because it does nothing without a document. Lines without a
    // translation are not recorded as misses here.
    buildTemplatesLocked();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Set aside before matching, since a trailing CR would keep the line from equalling its
        // key, and put back afterwards so the line ends stay as they were.
        const bool cr = line.endsWith(QLatin1Char('\r'));
        if (cr)
            line.chop(1);
        line = detailLineLocked(line, 0);
        if (cr)
            line += QLatin1Char('\r');
    }
    return lines.join(QLatin1Char('\n'));
}

void SetLangMissLog(const QString &path)
{
    QMutexLocker lock(&langLock);
    state.missLog = path;
    state.missLogRead = true;
    // A newly chosen log starts over, so texts noted in the former one are recorded again.
    state.missed.clear();
}

QString GetLangStr(const QString &text, const QString &section, const QString &key)
{
    return GetLangText(text, section, key);
}

QString GetLangTextLines(const QString &text, const QString &section, const QString &key)
{
    QString answer = GetLangText(text, section, key);
    // Turns a comma list into lines, "One,Two" into "One" and "Two", and does so for an
    // untranslated text as well.
    return answer.replace(QLatin1Char(','), QLatin1String("\r\n"));
}

bool IsChineseLang()
{
    return LangDisplayName() == QStringLiteral("简体中文") || LangName().toLower() == QLatin1String("zh_cn");
}

QString GetLangNames()
{
    // The order must match LangCodeToIndex, where 0 is English, 1 zh-cn and 2 zh-tw.
    return QStringLiteral("English\r\n简体中文\r\n繁体中文");
}

int LangCodeToIndex(const QString &code)
{
    const QString c = code.toLower();
    if (c == QLatin1String("zh-cn"))
        return 1;
    if (c == QLatin1String("zh-tw"))
        return 2;
    // Unknown and empty codes count as English.
    return 0;
}

void ResetLang()
{
    QMutexLocker lock(&langLock);
    // The strings document and the miss log are left as they are; only the language choice and its
    // file are forgotten.
    state.document.reset();
    state.displayName.clear();
    state.iniFilePath.clear();
    state.langPath.clear();
    state.langName.clear();
    state.langNameSet = false;
    state.localeRead = false;
}

QString StringsJsonPath()
{
    QMutexLocker lock(&langLock);
    return state.stringsPath;
}

void SetStringsJsonPath(const QString &path)
{
    QMutexLocker lock(&langLock);
    // Only a different path drops the loaded strings, and with them the nodes GetStringRes has
    // handed out.
    if (path != state.stringsPath)
        state.strings.reset();
    state.stringsPath = path;
}

bool LoadStringRes()
{
    QMutexLocker lock(&langLock);
    if (state.strings)
        return true;
    if (state.stringsPath.isEmpty() || !QFileInfo(state.stringsPath).isFile())
        return false;
    QString error;
    // A failed load leaves the pointer null, so the next call tries again.
    state.strings = JsonNode::loadFile(state.stringsPath, &error);
    if (!state.strings)
        DebugLog(error);
    return state.strings != nullptr;
}

JsonNode *GetStringRes(const QString &path)
{
    if (!LoadStringRes())
        return nullptr;
    QMutexLocker lock(&langLock);
    // LoadStringRes has released the lock by now, so another thread may have freed the strings;
    // hence the second test. The node belongs to the loaded document and must not be used after
    // FreeStringRes or a change of path.
    return state.strings ? state.strings->findPath(path) : nullptr;
}

void FreeStringRes()
{
    QMutexLocker lock(&langLock);
    state.strings.reset();
}

void InstallToolkitTranslations()
{
    // Call this on the application's thread: the translators become its children, and the list
    // below has no lock of its own.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Owned by the application, so they go with it.
    static QList<QPointer<QTranslator>> installed;
    // Deleting a translator also takes it out of the application, so a language change leaves no
    // old catalogue behind. QPointer reads as null if the application has already deleted one.
    for (const QPointer<QTranslator> &t : installed)
        delete t.data();
    installed.clear();
    const QLocale locale(LangName());
    // The toolkit's built-in texts are English, so no catalogue is needed.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qtmultimedia", "qtwebengine"}) {
        auto *t = new QTranslator(app);
        // Looks for files such as qtbase_de.qm. A catalogue that is absent or cannot be installed
        // is deleted and skipped, and the others are still tried.
        if (t->load(locale, QLatin1String(catalogue), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(t))
            installed.append(t);
        else
            delete t;
    }
}
