#!/usr/bin/env python3
"""Writes foundation/ChineseCalendarTables.inc, the data of the Chinese
calendar for the written years -849 to 2100 (no year 0; -1 is 1 BC):

- the leap month of every lunar year (one character a year, "0" for none,
  "1" to "9", "a" to "c" for 10 to 12; the entry of the missing year 0
  repeats the one of 1 BC so that looking up "the year before 1" works);
- the running count of leap months up to and including each year, anchored
  at 1044 for 1990, which the lunation count of the calendar code needs;
- the new moons whose civil day the calendar code's short lunar series
  gets wrong, with the right day;
- the solar terms whose civil day the calendar code's solar-term series
  gets wrong, with the right day.

The right days come from the astronomy in chinese.py and astronomy.py. The
series evaluated here are the ones of foundation/ChineseCalendar.cpp and
must stay identical to them.

Usage: make_tables.py [output file]   (default: the file in the tree)
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # the test runs this from the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import chinese  # noqa: E402

FIRST_YEAR = -849
LAST_YEAR = 2100
ANCHOR_YEAR, ANCHOR_COUNT = 1990, 1044
KNOWN_ROW = "5 0 0 3 0 8 0 0 5 0 0 4 0 0 2 0 7 0 0 5 0 0 4 0 9 0 0 6 0 0 4 0 0 2 0 6 0 0 5 0 0"

RHO = 57.29577951308232
# Offset between a day number of the calendar code and a Julian Day Number.
DAY_NUMBER_TO_JDN = 1721425


def written_years():
    return [y for y in range(FIRST_YEAR, LAST_YEAR + 1) if y != 0]


def next_year(y):
    return 1 if y == -1 else y + 1


def series_year(y):
    """The series count years astronomically (1 BC is year 0)."""
    return y + 1 if y < 0 else y


def day_number(y, m, d):
    """Day number of the calendar code: 1 for 1 January of year 1 in the
    proleptic Gregorian count, continuous across the reform and across
    1 BC to AD 1; day 0 of a month is the last day of the month before."""
    if m == 1 and d == 0:
        return chinese.jdn_of_date(y, 1, 1) - 1 - DAY_NUMBER_TO_JDN
    return chinese.jdn_of_date(y, m, d) - DAY_NUMBER_TO_JDN


def trunc_frac(z):
    return z - math.trunc(z)


def series_new_moons(y):
    """The values N of the lunar series for the whole steps w = -1 .. 13 of
    the written year y (the new moons around it), as in LunarDayOfDate."""
    sy = series_year(y)
    t = (sy - 1899.5) / 100.0
    k = math.floor((sy - 1900) * 12.3685)

    def angle(a, b, c, d):
        return 2.0 * math.pi * trunc_frac(d * k) + c - b * t * t - a * t * t * t

    f1 = 0.75933 - 0.0002172 * t * t - 1.55e-7 * t * t * t
    ms = angle(3.47e-6 / RHO, 3.33e-5 / RHO, 359.2242 / RHO, 0.08084821133)
    mm = angle(-1.236e-5 / RHO, -0.0107306 / RHO, 306.0253 / RHO, 0.07171366128)
    f = angle(2.39e-6 / RHO, 0.0016528 / RHO, 21.2964 / RHO, 0.08519585128)
    base = f1 + 0.53058868 * k - 0.000837 * t + 8.0 / 24.0 + 0.5
    values = []
    for step in range(-2, 27, 2):
        w = step / 2.0
        c = ms + 0.507984293 * w
        e = mm + 6.73377553 * w
        i = f + 6.818486628 * w
        n = (29.0 * k + 693595.0 + 28.0 * w + (0.1734 - 0.000393 * t) * math.sin(c) + base
             + 1.53058868 * w - 0.4068 * math.sin(e) + 0.0021 * math.sin(2.0 * c)
             + 0.0161 * math.sin(2.0 * e) + 0.0104 * math.sin(2.0 * i)
             - 0.0074 * math.sin(c - e) - 0.0051 * math.sin(c + e))
        values.append(n)
    return values


def series_term_day(y, n):
    """Fractional day of the year of solar term n, as SolarTermDayOfYear."""
    c = float(y + 1 if y <= 0 else y)
    d = float(n)
    k = float(y - 100)
    e = 0.0003 * c - 0.372781384 - 0.2617913325 * d
    return ((365.2423112 - 6.4e-14 * k * k - 3.047e-8 * k) * c + 15.218427 * d + 1721050.71301
            + (1.945 * math.sin(e) - 0.01206 * math.sin(2.0 * e)) * (1.048994 - 2.583e-5 * c)
            - 0.0018 * math.sin(2.313908653 * c - 0.439822951 - 3.0443 * d)
            - day_number(y, 1, 0) - 1721425.0)


def true_term_jdn(y, n):
    if n == 25:
        return chinese.day_of(chinese.term_jde(next_year(y), 1))
    return chinese.day_of(chinese.term_jde(y, n))


def leap_months():
    months = {y: chinese.leap_month_of_year(y) for y in written_years()}
    row = [months[ANCHOR_YEAR + i] for i in range(41)]
    if row != [int(x) for x in KNOWN_ROW.split()]:
        sys.exit("the computed leap months of 1990 to 2030 differ from the known row: %s" % row)
    return months


def leap_counts(months):
    counts = {ANCHOR_YEAR: ANCHOR_COUNT}
    for y in range(ANCHOR_YEAR + 1, LAST_YEAR + 1):
        counts[y] = counts[y - 1] + (1 if months[y] else 0)
    y = ANCHOR_YEAR
    while y > FIRST_YEAR:
        prev = -1 if y == 1 else y - 1
        counts[prev] = counts[y] - (1 if months[y] else 0)
        y = prev
    return counts


def new_moon_fixes():
    fixes = {}
    for y in written_years():
        for n in series_new_moons(y):
            series_day = math.floor(n)
            k = chinese.lunation_near(n + DAY_NUMBER_TO_JDN)
            true_day = chinese.new_moon_day(k) - DAY_NUMBER_TO_JDN
            if abs(true_day - n) > 2.0:
                sys.exit("series new moon %f of %d is not near lunation %d" % (n, y, k))
            if abs(n - round(n)) < 1e-9:
                sys.exit("series new moon %f of %d is too close to midnight to key" % (n, y))
            if series_day != true_day:
                fixes[series_day] = true_day
    return sorted(fixes.items())


def term_fixes():
    fixes = []
    for y in written_years():
        jan0 = chinese.jdn_of_date(y, 1, 1) - 1
        for n in range(1, 26):
            series_day = math.floor(series_term_day(y, n))
            true_day = true_term_jdn(y, n) - jan0
            delta = true_day - series_day
            if abs(delta) > 1:
                sys.exit("solar term %d of %d is %d days off the series" % (n, y, delta))
            if delta:
                fixes.append((y * 32 + n, delta))
    return fixes


def pair_rows(pairs, per_line):
    return ["    " + " ".join("{%d, %d}," % pair for pair in pairs[start:start + per_line]) + "\n"
            for start in range(0, len(pairs), per_line)]


def leap_char(month):
    return "0123456789abc"[month]


def write(path):
    months = leap_months()
    counts = leap_counts(months)
    moon = new_moon_fixes()
    terms = term_fixes()

    out = []
    out.append("// Generated by tools/calendar/make_tables.py; do not edit by hand.\n")
    out.append("// Years -849 to 2100 as written (no year 0; -1 is 1 BC).\n\n")

    out.append("// Leap month of each lunar year, indexed by year + 849; the entry of the\n")
    out.append("// missing year 0 repeats the one of 1 BC.\n")
    out.append("constexpr char kLeapMonths[] =\n")
    chars = []
    for y in range(FIRST_YEAR, LAST_YEAR + 1):
        chars.append(leap_char(months[-1 if y == 0 else y]))
    for start in range(0, len(chars), 50):
        out.append('    "%s" // from %d\n' % ("".join(chars[start:start + 50]), FIRST_YEAR + start))
    out.append("    ;\n\n")

    out.append("// Leap months up to and including each year: index year + 849 for years\n")
    out.append("// before 0, year + 848 from 1 on.\n")
    out.append("constexpr short kLeapCounts[] = {\n")
    values = [counts[y] for y in written_years()]
    for start in range(0, len(values), 16):
        out.append("    " + ", ".join(str(v) for v in values[start:start + 16]) + ",\n")
    out.append("};\n\n")

    out.append("// New moons whose civil day (China) the lunar series misses: the day\n")
    out.append("// number the series gives and the right one, sorted.\n")
    out.append("constexpr NewMoonFix kNewMoonFixes[] = {\n")
    out.extend(pair_rows(moon, 4))
    out.append("};\n\n")

    out.append("// Solar terms whose civil day (China) the term series misses: the key\n")
    out.append("// year * 32 + term (1 to 25) and the days to add, sorted.\n")
    out.append("constexpr TermFix kTermFixes[] = {\n")
    out.extend(pair_rows(terms, 6))
    out.append("};\n")

    text = "".join(out)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)
    print("wrote %s: leap count %d in %d, %d in 2030, %d in %d; %d new-moon and %d term fixes"
          % (path, counts[FIRST_YEAR], FIRST_YEAR, counts[2030], counts[LAST_YEAR], LAST_YEAR,
             len(moon), len(terms)))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "foundation", "ChineseCalendarTables.inc")
    write(os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else default))


if __name__ == "__main__":
    main()
