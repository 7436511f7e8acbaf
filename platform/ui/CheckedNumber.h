// The one check of a number that enters the scene from outside: a layout,
// config.ini, a command's parameters or a script. Themes are downloaded
// files, so NaN, infinities, 1e300 and negative sizes arrive; each road
// (the property resolver, the command parameter reader, the script
// argument reader) checks its numbers here once, and what cannot be used
// is refused or clamped with a logged reason instead of spinning an
// animation for ever or drawing an object off into infinity.
#pragma once

#include <QLoggingCategory>
#include <QMetaEnum>
#include <QStringView>

#include <climits>
#include <optional>

namespace vt::ui {

Q_DECLARE_LOGGING_CATEGORY(lcNumbers)

// The largest position or size a control takes: far beyond any screen, and
// small enough that sums and products of coordinates stay exact in float.
inline constexpr double kMaxCoordinate = 1.0e6;
// The largest magnitude of any real number written into a property.
inline constexpr double kMaxMagnitude = 1.0e9;
// The largest font size, in pixels: above two screens high nothing is
// legible and the glyphs only cost time.
inline constexpr double kMaxFontSize = 4096;
// The longest animation duration or delay, in seconds (about 11 days).
inline constexpr double kMaxAnimationSeconds = 1.0e6;

// The value when it is finite, clamped into [lo, hi]; nothing for NaN and
// the infinities. Both a refusal and a clamp are logged, naming `what`.
std::optional<double> CheckedNumber(double v, double lo, double hi, QStringView what);
// As CheckedNumber, with `fallback` in place of a refused value.
double CheckedNumberOr(double v, double fallback, double lo, double hi, QStringView what);
// A whole number of [lo, hi] from a real: refused when not finite, clamped
// otherwise, rounded half to even.
std::optional<int> CheckedInt(double v, int lo, int hi, QStringView what);

// Logs that `v` names no value of the enumeration `enumName`.
void LogNoEnumValue(qint64 v, const char *enumName, QStringView what);

// A whole number as a value of a registered enumeration (Q_ENUM): only a
// number that names one of its values becomes one; anything else is refused
// and logged.
template <class E>
std::optional<E> CheckedEnum(qint64 v, QStringView what)
{
    const QMetaEnum e = QMetaEnum::fromType<E>();
    if (v < qint64(INT_MIN) || v > qint64(INT_MAX) || !e.valueToKey(int(v))) {
        LogNoEnumValue(v, e.name(), what);
        return std::nullopt;
    }
    return E(int(v));
}

} // namespace vt::ui
