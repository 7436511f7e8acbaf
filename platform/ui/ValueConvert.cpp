#include "platform/ui/ValueConvert.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace vt::ui::convert {

std::optional<double> toDouble(QStringView text)
{
    QString t = text.trimmed().toString();
    if (t.isEmpty())
        return std::nullopt;
    // A lone comma is a decimal comma written by a Windows locale.
    if (!t.contains(u'.') && t.count(u',') == 1)
        t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) {
        // A hex integer in a number field still counts.
        if (auto i = toInt(text); i && !t.contains(u'.'))
            return double(*i);
        return std::nullopt;
    }
    return v;
}

qint64 roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v); // default rounding mode: to nearest, ties to even
    // 9.2e18 lies just under the qint64 limit of about 9.223e18, so larger values saturate before
    // the cast, which is undefined for a number out of range.
    if (r >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

std::optional<qint64> toInt(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    auto hex = [&](QStringView digits) -> std::optional<qint64> {
        const qulonglong u = digits.toULongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        // Colours as "$FF000000" fill 32 bits; keep them as unsigned values.
        return qint64(u);
    };
    // The prefixes are tested before the exponent check below, because hex digits include e: "$1E"
    // is 30, while "1e3" is 1000.
    if (t.startsWith(u'$') || t.startsWith(u'#'))
        return hex(t.mid(1));
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return hex(t.mid(2));
    if (t.contains(u'.') || t.contains(u',') || t.contains(u'e') || t.contains(u'E')) {
        QString s = t.toString();
        if (!s.contains(u'.') && s.count(u',') == 1)
            s.replace(u',', u'.');
        const double d = QLocale::c().toDouble(s, &ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return roundHalfEven(d);
    }
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<bool> toBool(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto d = toDouble(t))
        return *d != 0;
    return std::nullopt;
}

std::optional<QColor> toColor(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Without a comma the text is one whole ARGB number with alpha in the top byte: "$80FF0000" is
    // red at alpha 128, and "$FF0000" has alpha 0.
    if (!t.contains(u',')) {
        auto v = toInt(t);
        if (!v || *v < 0 || *v > 0xFFFFFFFFLL)
            return std::nullopt;
        return QColor::fromRgba(QRgb(quint32(*v)));
    }
    const QList<QStringView> parts = t.split(u',');
    // A part that is absent or unreadable takes the default; the others keep one byte, so 256
    // gives 0 and -1 gives 255.
    auto component = [&](int i, int def) -> int {
        if (i >= parts.size())
            return def;
        auto v = toInt(parts[i]);
        if (!v)
            return def;
        return int(quint64(*v) & 0xFF);
    };
    // Two parts are red and blue, as the stored-file reader has always done.
    if (parts.size() == 2)
        return QColor(component(0, 0), 0, component(1, 0), 255);
    return QColor(component(0, 0), component(1, 0), component(2, 0), component(3, 255));
}

std::optional<QList<double>> toNumbers(QStringView text, int count)
{
    // The comma only separates here, so "1,5" is two numbers and a fraction needs a dot.
    const QList<QStringView> parts = text.trimmed().split(u',');
    if (parts.size() != count)
        return std::nullopt;
    QList<double> out;
    out.reserve(count);
    bool ok = false;
    for (QStringView p : parts) {
        const double v = QLocale::c().toDouble(p.trimmed(), &ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        out.append(v);
    }
    return out;
}

QString numberText(double v)
{
    // Whole numbers below 1e15 are exact in a double and print as plain digits; everything else
    // takes the shortest general format.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString colorText(const QColor &c)
{
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace vt::ui::convert
