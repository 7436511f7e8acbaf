#include "platform/ini/LegacyCodePage.h"

#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <iconv.h>

namespace {

QMutex g_mutex;
QByteArray g_override;

// Runs iconv over the whole input. With stopOnError the conversion fails at the
// first unconvertible sequence; otherwise that sequence is replaced by
// `replacement` and the conversion goes on one byte later.
bool convert(const char *to, const char *from, const QByteArray &in, QByteArray *out,
             bool stopOnError, const QByteArray &replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray result;
    result.reserve(in.size() * 2 + 16);
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char buffer[4096];
    bool ok = true;
    while (true) {
        char *outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(cd, inLeft ? &inPtr : nullptr, inLeft ? &inLeft : nullptr,
                                &outPtr, &outLeft);
        result.append(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a sequence cut off at the end of the input).
        if (stopOnError) {
            ok = false;
            break;
        }
        result.append(replacement);
        ++inPtr;
        --inLeft;
        if (inLeft == 0)
            break;
    }
    iconv_close(cd);
    if (ok && out)
        *out = result;
    return ok;
}

} // namespace

namespace LegacyCodePage {

QByteArray forLocale(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Chinese:
        // Traditional script (Taiwan, Hong Kong, Macao) uses Big5; the
        // Simplified code page 936 is read as its superset GB18030, which
        // also encodes every character, so writing back never loses text.
        if (locale.script() == QLocale::TraditionalChineseScript
            || locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong
            || locale.territory() == QLocale::Macao)
            return "BIG5";
        return "GB18030";
    case QLocale::Japanese:
        return "CP932";
    case QLocale::Korean:
        return "CP949";
    case QLocale::Thai:
        return "CP874";
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Serbian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
        return "CP1251";
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
        return "CP1250";
    case QLocale::Greek:
        return "CP1253";
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
        return "CP1254";
    case QLocale::Hebrew:
        return "CP1255";
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return "CP1256";
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return "CP1257";
    case QLocale::Vietnamese:
        return "CP1258";
    default:
        return "CP1252";
    }
}

QByteArray current()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_override.isEmpty())
            return g_override;
    }
    return forLocale(QLocale::system());
}

void setCurrent(const QByteArray &iconvName)
{
    QMutexLocker lock(&g_mutex);
    g_override = iconvName;
}

QString decode(const QByteArray &bytes)
{
    QByteArray utf8;
    const QByteArray name = current();
    if (!convert("UTF-8", name.constData(), bytes, &utf8, false, QByteArray("\xEF\xBF\xBD")))
        return QString::fromLatin1(bytes); // the code page is unknown to iconv
    return QString::fromUtf8(utf8);
}

bool encode(const QString &text, QByteArray *out)
{
    const QByteArray name = current();
    return convert(name.constData(), "UTF-8", text.toUtf8(), out, true, {});
}

} // namespace LegacyCodePage
