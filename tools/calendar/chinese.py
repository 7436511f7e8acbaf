"""The Chinese lunisolar calendar computed from the astronomy module by the
modern rules: a month begins on the civil day of a new moon in China's
time; the month that holds the winter solstice is the eleventh; when twelve
lunations separate two such months (a year of thirteen months), the first
month after the eleventh that holds no major solar term (a multiple of 30
degrees of solar longitude) is the leap month and takes the number of the
month before it.

Days are civil days of UTC+8, except for 1912 to 1928 (Beijing mean time)
and four months where the standard tables of their time differ (see
TABLE_MONTH_STARTS). The same rules are applied back to -849; calendars of
earlier ages followed other rules (mean terms, mean new moons, other year
starts), so far back the result is a proleptic calendar, not a record of
what was in use.
"""

import functools
import math

import astronomy

ZONE_HOURS = 8.0
# The calendars of the early Republic (1912 to 1928) were computed by the
# Central Observatory in Beijing for Beijing mean time, 116 degrees 25
# minutes east; later ones for the zone time of 120 degrees east.
BEIJING_MEAN_TIME_HOURS = (116.0 + 25.0 / 60.0) / 15.0
BEIJING_MEAN_TIME_YEARS = (1912, 1928)
MEAN_LUNATION = 29.530588861
MEAN_YEAR = 365.2422

# Months whose first day in the standard tables of their time (which other
# software and almanacs reproduce) differs from the computation: 1933 and
# 1978 by minutes around midnight, 1954 and 1956 by hours. Dates follow the
# tables, so that a date reads the same here as everywhere else. Keys are
# the computed first day, values the first day of the tables.
TABLE_MONTH_STARTS = {
    (1933, 7, 23): (1933, 7, 22),
    (1954, 11, 25): (1954, 11, 26),
    (1956, 12, 2): (1956, 12, 3),
    (1978, 9, 3): (1978, 9, 2),
}


def zone_hours_at(jde):
    year = 2000.0 + (jde - 2451545.0) / 365.25
    low, high = BEIJING_MEAN_TIME_YEARS
    return BEIJING_MEAN_TIME_HOURS if low <= year < high + 1 else ZONE_HOURS


def day_of(jde):
    """Julian Day Number of the civil day in China on which jde falls."""
    return astronomy.civil_day(jde, zone_hours_at(jde))


def jdn_of_date(year, month, day):
    """Julian Day Number of a date, years as written (no year 0: -1 is 1 BC),
    Julian calendar up to 4 October 1582, Gregorian from 15 October 1582."""
    astro = year + 1 if year < 0 else year
    a = (14 - month) // 12
    y = astro + 4800 - a
    m = month + 12 * a - 3
    if (year, month, day) >= (1582, 10, 15):
        return day + (153 * m + 2) // 5 + 365 * y + y // 4 - y // 100 + y // 400 - 32045
    return day + (153 * m + 2) // 5 + 365 * y + y // 4 - 32083


def date_of_jdn(jdn):
    """(year, month, day) of a Julian Day Number, years as written."""
    y, m, d = astronomy.jd_to_calendar(jdn)
    return (y - 1 if y <= 0 else y), m, d


@functools.lru_cache(maxsize=None)
def new_moon_day(k):
    day = day_of(astronomy.new_moon(k))
    table_start = TABLE_MONTH_STARTS.get(date_of_jdn(day))
    return jdn_of_date(*table_start) if table_start else day


def lunation_near(jde):
    """Index k of the new moon closest to jde."""
    return round((jde - 2451550.09766) / MEAN_LUNATION)


@functools.lru_cache(maxsize=None)
def solar_longitude_jde(astro_year, degrees):
    """JDE at which the Sun reaches `degrees` of longitude in the given
    astronomical year (the vernal equinox of that year is the origin)."""
    equinox_guess = 2451545.0 + (astro_year - 2000) * MEAN_YEAR + 78.8
    guess = equinox_guess + ((degrees % 360.0) / 360.0) * MEAN_YEAR
    return astronomy.sun_longitude_time(degrees % 360.0, guess)


def winter_solstice_day(astro_year):
    return day_of(solar_longitude_jde(astro_year, 270.0))


def month_starting_before(day):
    """k of the lunation whose month holds the civil day `day`."""
    k = lunation_near(day - 14.0)
    while new_moon_day(k + 1) <= day:
        k += 1
    while new_moon_day(k) > day:
        k -= 1
    return k


@functools.lru_cache(maxsize=None)
def major_term_days(astro_year):
    """Civil days of the twelve major terms from the winter solstice of
    astro_year - 1 up to the one of astro_year and a little beyond."""
    days = []
    for y in (astro_year - 1, astro_year, astro_year + 1):
        for deg in range(0, 360, 30):
            days.append(day_of(solar_longitude_jde(y, float(deg))))
    return sorted(days)


def _has_major_term(k, astro_year):
    start, end = new_moon_day(k), new_moon_day(k + 1)
    return any(start <= t < end for t in major_term_days(astro_year))


@functools.lru_cache(maxsize=None)
def sui(astro_year):
    """The months from the eleventh month of astro_year (the one holding its
    winter solstice) up to, not including, the next eleventh month, as a
    list of (k, number, is_leap)."""
    first = month_starting_before(winter_solstice_day(astro_year))
    last = month_starting_before(winter_solstice_day(astro_year + 1))
    months = []
    leap_found = False
    number = 10
    for k in range(first, last):
        leap = False
        if last - first == 13 and not leap_found and k != first \
                and not _has_major_term(k, astro_year + 1):
            leap = True
            leap_found = True
        if not leap:
            number = number % 12 + 1
        months.append((k, number, leap))
    return months


def leap_month_of_year(year):
    """Number of the leap month of the lunar year that begins in the written
    year `year` (0 when it has none). The lunar year y runs from its first
    month (in the sui that starts in year - 1) to the end of its twelfth
    month (in the sui that starts in year)."""
    astro = year + 1 if year < 0 else year
    for k, number, leap in sui(astro - 1):
        if leap and number < 11:
            return number
    for k, number, leap in sui(astro):
        if leap and number >= 11:
            return number
    return 0


def lunar_date(jdn):
    """(lunar year as written, month, is_leap, day) of a civil day."""
    y, m, d = date_of_jdn(jdn)
    astro = y + 1 if y < 0 else y
    # The sui holding the day starts in this year or in the year before.
    for s in (astro, astro - 1, astro - 2):
        months = sui(s)
        if new_moon_day(months[0][0]) <= jdn:
            break
    for k, number, leap in reversed(months):
        if new_moon_day(k) <= jdn:
            lunar_astro = s if number >= 11 else s + 1
            lunar_year = lunar_astro - 1 if lunar_astro <= 0 else lunar_astro
            return lunar_year, number, leap, jdn - new_moon_day(k) + 1
    raise ValueError("day outside the computed sui")


def term_jde(year, n):
    """JDE of solar term n of a written year: n = 1 is the minor cold term
    (285 degrees) early in January, n = 24 the winter solstice (270)."""
    astro = year + 1 if year < 0 else year
    degrees = (285 + 15 * (n - 1)) % 360
    # The terms up to early March lie before the vernal equinox from which
    # solar_longitude_jde counts, so they belong to the previous count.
    return solar_longitude_jde(astro - 1 if n <= 5 else astro, float(degrees))
