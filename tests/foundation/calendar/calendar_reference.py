#!/usr/bin/python3
"""Reference dates for the calendar tests, from Debian packages that know
nothing of our code:

  lunar FIRST LAST   one line per day "Y M D lunarYear lunarMonth leap lunarDay"
                     from python3-lunardate (its tables end with the lunar
                     year 2099, on 8 February 2100; later days are not
                     printed, since the package answers them wrongly)
  terms FIRST LAST   one line per solar term "Y N M D minutes" from
                     python3-ephem: term N (1 = 285 degrees, early January,
                     24 = the winter solstice) falls on M/D in China's time
                     (UTC+8), M minutes after midnight

Years as written, FIRST and LAST inclusive.
"""

import datetime
import math
import sys


def lunar(first, last):
    import lunardate
    last_lunar_year = 1900 + len(lunardate.yearInfos) - 1
    table_end = (lunardate.LunarDate(last_lunar_year, 1, 1).toSolarDate()
                 + datetime.timedelta(days=lunardate.yearDays[-1]))
    day = datetime.date(first, 1, 1)
    end = min(datetime.date(last, 12, 31), table_end - datetime.timedelta(days=1))
    out = []
    while day <= end:
        ld = lunardate.LunarDate.fromSolarDate(day.year, day.month, day.day)
        out.append("%d %d %d %d %d %d %d" % (day.year, day.month, day.day, ld.year, ld.month,
                                           1 if ld.isLeapMonth else 0, ld.day))
        day += datetime.timedelta(days=1)
    print("\n".join(out))


def terms(first, last):
    import ephem

    def apparent_longitude(t):
        sun = ephem.Sun(t)
        ecl = ephem.Ecliptic(ephem.Equatorial(sun.ra, sun.dec, epoch=t), epoch=t)
        return math.degrees(ecl.lon)

    for year in range(first, last + 1):
        for n in range(1, 25):
            target = (285 + 15 * (n - 1)) % 360
            # Mean position as a start, then Newton steps on the longitude.
            t = ephem.Date(datetime.datetime(year, 1, 6)) + (n - 1) * 365.2422 / 24
            for _ in range(40):
                diff = (target - apparent_longitude(t) + 180.0) % 360.0 - 180.0
                t = ephem.Date(t + diff * 365.2422 / 360.0)
                if abs(diff) < 1e-7:
                    break
            local = ephem.Date(t + 8 * ephem.hour).datetime()
            minutes = local.hour * 60 + local.minute + local.second / 60.0
            print("%d %d %d %d %.1f" % (year, n, local.month, local.day, minutes))


if __name__ == "__main__":
    mode, first, last = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    {"lunar": lunar, "terms": terms}[mode](first, last)
