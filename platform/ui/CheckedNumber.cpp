/*
 * Turns outside numbers into usable ones: CheckedNumber does the test, CheckedNumberOr and
 * CheckedInt build on its result, and LogNoEnumValue reports refused enumeration numbers to the
 * same logging category.
 */
#include "platform/ui/CheckedNumber.h"

#include <QString>

#include <cmath>

namespace vt::ui {

Q_LOGGING_CATEGORY(lcNumbers, "vt.numbers")

std::optional<double> CheckedNumber(double v, double lo, double hi, QStringView what)
{
    if (!std::isfinite(v)) {
        qCWarning(lcNumbers, "%s: %s is no usable number; it is ignored", qUtf8Printable(what.toString()),
                  std::isnan(v) ? "NaN" : (v > 0 ? "infinity" : "minus infinity"));
        return std::nullopt;
    }
    if (v < lo || v > hi) {
        // NaN and the infinities have already left, so plain comparisons settle the rest: with lo
        // 0 and hi 1, 1.5 becomes 1.
        const double c = v < lo ? lo : hi;
        qCWarning(lcNumbers, "%s: %g lies outside %g to %g; %g is used", qUtf8Printable(what.toString()), v, lo, hi, c);
        return c;
    }
    return v;
}

double CheckedNumberOr(double v, double fallback, double lo, double hi, QStringView what)
{
    return CheckedNumber(v, lo, hi, what).value_or(fallback);
}

std::optional<int> CheckedInt(double v, int lo, int hi, QStringView what)
{
    const std::optional<double> d = CheckedNumber(v, double(lo), double(hi), what);
    if (!d)
        return std::nullopt;
    // The clamp came first, so the result fits an int; with the default rounding mode 2.5 gives 2
    // and 3.5 gives 4.
    return int(std::nearbyint(*d));
}

void LogNoEnumValue(qint64 v, const char *enumName, QStringView what)
{
    qCWarning(lcNumbers, "%s: %lld is no value of %s; it is ignored", qUtf8Printable(what.toString()),
              static_cast<long long>(v), enumName);
}

} // namespace vt::ui
