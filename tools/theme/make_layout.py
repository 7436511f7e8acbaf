#!/usr/bin/python3
"""Writes the layouts of the shipped "Default" theme: layout.jui for 16:9
screens and the variants for other screen shapes, in English, and the same
in Chinese with the Chinese words of the script (Themes/Default.zh_CN), which
the program installs instead when the interface is Chinese.

The layout is generated because the month calendar of the second page is a
grid of 42 day cells and 7 weekday headers that nobody should type by hand,
and because each variant is the same scene moved to fit its screen;
everything else is here too so that the whole scene reads in one place.
Design size 1920 x 1080; positions are in design pixels.

Run with Debian's Python: /usr/bin/python3 tools/theme/make_layout.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
THEMES = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "Themes"))
THEME = os.path.join(THEMES, "Default")

# The layout of the design ratio and the variants for other screen shapes:
# file name and the height of the design space (the width is always 1920,
# the theme's design width, by which every screen scales it).
LAYOUTS = [
    ("layout.jui", 1080),             # 16:9
    ("layout_1920x1200.jui", 1200),   # 16:10
    ("layout_1600x1200.jui", 1440),   # 4:3, also the nearest for 5:4
    ("layout_2560x1080.jui", 810),    # 21:9
]
# Objects that keep to the bottom of the screen; all others keep to its
# middle.
BOTTOM = {"SysCard", "SysDetails", "Dot11", "Dot12", "Dot21", "Dot22"}

CLOCK, SANS, HEI = "Vantora Clock", "Vantora Sans", "Vantora Hei"
WHITE = "255,255,255,255"
SOFT = "220,228,255,235"
DIM = "200,210,240,170"
FAINT = "200,210,240,110"
ACCENT = "110,180,255,235"
TEAL = "90,220,200,235"
VIOLET = "170,140,255,235"
GLASS = "255,255,255,20"
EDGE = "255,255,255,44"
TRACK = "255,255,255,34"

# The theme's own words in each interface language it ships for; a folder
# "Default.<language>" beside the theme holds the files that differ. The
# lunar calendar's names are its data and stay Chinese in every language.
WORDS = {
    "en": {
        "cpu": "CPU", "memory": "Memory",
        "memDetail": "${System.PhysRamUsedTxt} of ${System.PhysRamTotalTxt} in use",
        "swap": "Swap ${System.SwapUsedTxt} of ${System.SwapTotalTxt}",
        "upTime": "Up ${DateTime.UpTimeD}d ${DateTime.UpTimeH}h ${DateTime.UpTimeM}m",
        "dateLine": "${DateTime.Date}",
        "lunarLine": "Lunar ${DateTime.YearLunar} ${DateTime.MonthLunar}${DateTime.DayLunar} · ${DateTime.Jieqi}",
        "clockSettings": "Clock settings", "nextPage": "Next page", "previousPage": "Previous page",
        "cardMonth": "${DateTime.MonthEn}", "cardWeekday": "${DateTime.WeekEn}",
        "turnOver": "click to turn over", "turnBack": "click to turn back",
        "lunar": "Lunar calendar", "term": "Solar term ${DateTime.Jieqi}",
        "dayOfYear": "Day ${DateTime.DayOfTheYear} · Week ${DateTime.WeekOfYear}",
        "monthTitle": "${DateTime.MonthEn} ${DateTime.Year}", "year": "${DateTime.Year}",
        # Monday first, as the calendars of China and Europe have it.
        "weekdays": ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"],
        "settingPage": "Date and time",
    },
    "zh_CN": {
        "cpu": "处理器", "memory": "内存",
        "memDetail": "已用 ${System.PhysRamUsedTxt}，共 ${System.PhysRamTotalTxt}",
        "swap": "交换区 已用 ${System.SwapUsedTxt}，共 ${System.SwapTotalTxt}",
        "upTime": "已运行 ${DateTime.UpTimeD}天${DateTime.UpTimeH}小时${DateTime.UpTimeM}分",
        "dateLine": "${DateTime.Year}年${DateTime.Month}月${DateTime.Day}日 星期${DateTime.WeekCn}",
        "lunarLine": "农历${DateTime.YearLunar} ${DateTime.MonthLunar}${DateTime.DayLunar} · ${DateTime.Jieqi}",
        "clockSettings": "时钟设置", "nextPage": "下一页", "previousPage": "上一页",
        "cardMonth": "${DateTime.MonthCn}", "cardWeekday": "星期${DateTime.WeekCn}",
        "turnOver": "点击翻到背面", "turnBack": "点击翻回正面",
        "lunar": "农历", "term": "节气 ${DateTime.Jieqi}",
        "dayOfYear": "第${DateTime.DayOfTheYear}天 · 第${DateTime.WeekOfYear}周",
        "monthTitle": "${DateTime.Year}年${DateTime.Month}月", "year": "${DateTime.Year}年",
        "weekdays": ["一", "二", "三", "四", "五", "六", "日"],
        "settingPage": "日期和时间",
    },
}
# The words of script.lua (written by hand, in English) in the other
# languages, each replacing the quoted English text.
SCRIPT_WORDS = {
    "zh_CN": {
        "Good morning": "早上好", "Good afternoon": "下午好", "Good evening": "晚上好",
        "Good night": "夜深了", "Day %d of %d · %d%%": "第%d天，共%d天 · %d%%",
        "%s in %d days": "%s[%d天]", "%s tomorrow": "%s[1天]",
    },
}
# The language being written; the Latin fonts have no Chinese, so under a
# Chinese interface the theme's texts are set in the Chinese font.
LANG = "en"


def w(key):
    return WORDS[LANG][key]


def box(kind, name, x, y, w, h, **members):
    node = {"type": kind, "name": name, "left": x, "top": y, "width": w, "height": h}
    node.update(members)
    return node


def text(name, x, y, w, h, value, family=SANS, size=24, color=SOFT, halign=0, **members):
    # Texts that only show something let the mouse through to what lies
    # behind them (the page drag, or the card they sit on).
    members.setdefault("mouseThrough", True)
    if family == SANS and LANG != "en":
        family = HEI
    style = {"font.family": family, "font.size": size, "font.color": color, "hAlign": halign, "vAlign": 0}
    style.update({k: members.pop(k) for k in ("vAlign",) if k in members})
    return box("text", name, x, y, w, h, text=value, **style, **members)


def panel(name, x, y, w, h, color=GLASS, radius=22, edge=EDGE, children=None, **members):
    node = box("layer", name, x, y, w, h, **{
        "background.kind": 1, "background.color": color,
        "corner.xRadius": radius, "corner.yRadius": radius})
    if edge:
        node.update({"border.kind": 1, "border.color": edge, "border.size": 1})
    node.update(members)
    if children:
        node["controls"] = children
    return node


def bar(name, x, y, w, h, color, **members):
    members.setdefault("mouseThrough", True)
    return panel(name, x, y, w, h, color=color, radius=h / 2, edge=None, **members)


def image(name, x, y, w, h, src, **members):
    members.setdefault("mouseThrough", True)
    return box("image", name, x, y, w, h, src=src, wrapMode=1, **members)


def page_dots(active):
    dots = []
    for i in range(2):
        on = i == active
        dots.append(panel("Dot%d%d" % (active + 1, i + 1), 938 + i * 30, 1018, 14, 14,
                          color="255,255,255,%d" % (230 if on else 70), radius=7, edge=None,
                          cursorHandPoint=True, onClick="goPage%d" % (i + 1)))
    return dots


def page1():
    sys_card = panel("SysCard", 1480, 800, 360, 214, cursorHandPoint=True, onClick="toggleDetails",
                     onMouseEnter="cardEnter", onMouseLeave="cardLeave", children=[
                         text("DeviceName", 24, 16, 270, 30, "${System.DeviceName}", size=20, color=DIM, halign=1),
                         image("Chevron", 306, 14, 32, 32, "images/chevron.png", opacity=0.7),
                         image("CpuIcon", 22, 58, 30, 30, "images/cpu.png", opacity=0.85),
                         text("CpuCaption", 62, 56, 134, 34, w("cpu"), size=22, halign=1),
                         text("CpuValue", 196, 54, 140, 38, "${System.Percent}%", size=28, color=WHITE, halign=2),
                         bar("CpuTrack", 24, 100, 312, 6, TRACK),
                         bar("CpuFill", 24, 100, 0, 6, TEAL),
                         image("MemIcon", 22, 118, 30, 30, "images/memory.png", opacity=0.85),
                         text("MemCaption", 62, 116, 134, 34, w("memory"), size=22, halign=1),
                         text("MemValue", 196, 114, 140, 38, "${System.PhysRamPercent}%", size=28, color=WHITE,
                              halign=2),
                         bar("MemTrack", 24, 160, 312, 6, TRACK),
                         bar("MemFill", 24, 160, 0, 6, VIOLET),
                         text("MemDetail", 24, 174, 312, 28,
                              w("memDetail"), size=17,
                              color=FAINT, halign=1),
                     ])
    # Several lines each may wrap to a second line: they hang from the top.
    details = panel("SysDetails", 1480, 566, 360, 214, visible=False, mouseThrough=True, children=[
        text("OsName", 24, 16, 312, 50, "${System.OSVersion}", size=20, color=WHITE, halign=1, vAlign=1),
        text("CpuName", 24, 70, 312, 44, "${System.CPUName}", size=17, color=DIM, halign=1, vAlign=1),
        text("CpuSpeed", 24, 118, 312, 26, "${System.CPUSpeedTxt}", size=17, color=DIM, halign=1),
        text("Swap", 24, 146, 312, 26, w("swap"), size=17,
             color=DIM, halign=1),
        text("UpTime", 24, 174, 312, 26,
             w("upTime"), size=17, color=DIM,
             halign=1),
    ])
    clock = text("Clock", 360, 282, 1200, 270, "${DateTime.Time0}", family=CLOCK, size=240, color=WHITE,
                 mouseThrough=False, cursorHandPoint=True, onClick="clockPress", onMouseEnter="clockEnter",
                 onMouseLeave="clockLeave",
                 effects={"GlowEffect": {"enabled": True, "trigger": "IsMouseOver=true", "softness": 0.6,
                                         "opacity": 0.85, "glowColor": "120,190,255,255"}},
                 menu={w("clockSettings"): {"onClick": "clockSettings"},
                       w("nextPage"): {"onClick": "goPage2"},
                       w("previousPage"): {"onClick": "goPage1"}})
    controls = [
        clock,
        image("GreetIcon", 938, 196, 44, 44, "images/moon.png", opacity=0.9),
        text("Greeting", 360, 246, 1200, 44, "", size=30, color="200,215,255,215"),
        bar("SecondsTrack", 760, 560, 400, 3, TRACK),
        bar("SecondsFill", 760, 560, 0, 3, ACCENT),
        # Empty on the 24-hour clock.
        # Under the end of the seconds track, clear of it and of the date.
        text("AmPm", 1060, 564, 100, 23, "${DateTime.AMPM}", size=20, color=DIM, halign=2),
        text("DateLine", 360, 588, 1200, 62,
             w("dateLine"), size=44),
        # The date source says the days to the next solar term in Chinese;
        # the script shows the hidden line's text in the theme's words. The
        # shown line is bound to nothing: a bound text is written again by
        # its source right after the source's update event has run, which
        # would undo the script's words at every tick.
        text("LunarLine", 360, 660, 1200, 46, "", family=HEI, size=30, color=DIM),
        text("LunarLineSource", 360, 660, 1200, 46, w("lunarLine"), family=HEI, size=30, color=DIM,
             visible=False),
        details,
        sys_card,
    ] + page_dots(0)
    return {"color": "0,0,0,0", "controls": controls}


CARD_MARGIN = 90


def page2():
    face = dict(color="255,255,255,24", radius=28, mouseThrough=True)
    front = panel("FrontFace", CARD_MARGIN, CARD_MARGIN, 380, 480, **face, children=[
        text("CardMonth", 0, 44, 380, 50, w("cardMonth"), size=34, color=DIM),
        text("CardDay", 0, 96, 380, 250, "${DateTime.Day}", family=CLOCK, size=220, color=WHITE),
        text("CardWeekday", 0, 346, 380, 48, w("cardWeekday"), size=34),
        text("CardHint", 0, 420, 380, 30, w("turnOver"), size=17, color=FAINT),
    ])
    back = panel("BackFace", CARD_MARGIN, CARD_MARGIN, 380, 480, **face, visible=False, children=[
        text("BackCaption", 0, 40, 380, 40, w("lunar"), family=HEI, size=26, color=DIM),
        text("BackLunarDay", 0, 92, 380, 80, "${DateTime.MonthLunar}${DateTime.DayLunar}",
             family=HEI, size=60, color=WHITE),
        text("BackLunarYear", 0, 184, 380, 50, "${DateTime.YearLunar}", family=HEI, size=34),
        text("BackTerm", 0, 244, 380, 44, "", family=HEI, size=26, color=DIM),
        text("BackTermSource", 0, 244, 380, 44, w("term"), family=HEI, size=26, color=DIM, visible=False),
        text("BackSign", 0, 304, 380, 40, "${DateTime.Constellation}", size=26, color=DIM),
        text("BackDayOfYear", 0, 350, 380, 36,
             w("dayOfYear"), size=22, color=FAINT),
        text("BackHint", 0, 420, 380, 30, w("turnBack"), size=17, color=FAINT),
    ])
    # The 3D layer is larger than its faces: the edge that turns towards the
    # viewer grows, and the layer's bounds would cut it.
    card = box("layer3D", "DayCard", 420 - CARD_MARGIN, 290 - CARD_MARGIN, 380 + 2 * CARD_MARGIN,
               480 + 2 * CARD_MARGIN, cursorHandPoint=True, onClick="flipCard", controls=[front, back])

    grid_left, grid_top, cell_w, cell_h = 900, 380, 86, 60
    grid = [text("MonthTitle", grid_left, 286, 602, 56, w("monthTitle"), size=40,
                 color=WHITE, halign=1)]
    for i, day in enumerate(w("weekdays")):
        grid.append(text("Weekday%d" % (i + 1), grid_left + i * cell_w, grid_top - 40, cell_w, 32, day, size=19,
                         color=FAINT))
    # The mark of today lies behind the cells; the script moves it.
    grid.append(panel("TodayMark", grid_left, grid_top, 56, 56, color="110,180,255,70", radius=28,
                      edge="140,200,255,170", mouseThrough=True, visible=False))
    for r in range(6):
        for c in range(7):
            n = r * 7 + c + 1
            grid.append(text("Cell%d" % n, grid_left + c * cell_w, grid_top + r * cell_h, cell_w, cell_h - 4, "",
                             size=27, color=SOFT if c < 5 else DIM))
    # Front-most first: the cells in front of the mark.
    grid = [grid[0]] + [g for g in grid[1:] if g["name"] != "TodayMark"] + [
        g for g in grid if g["name"] == "TodayMark"]

    year = [
        text("YearCaption", 420, 820, 400, 36, w("year"), size=26, color=SOFT, halign=1),
        text("YearProgress", 1100, 820, 400, 36, "", size=22, color=DIM, halign=2),
        bar("YearTrack", 420, 866, 1080, 4, TRACK),
        bar("YearFill", 420, 866, 0, 4, ACCENT),
    ]
    return {"color": "0,0,0,0", "controls": [card] + grid + year + page_dots(1)}


def fit(page, height):
    """Moves a page's objects for a design space of the given height."""
    # On a short screen the middle moves up a little more, away from the
    # page dots.
    bottom = height - 1080
    middle = round(bottom * (0.6 if bottom < 0 else 0.5))
    for node in page["controls"]:
        node["top"] += bottom if node["name"] in BOTTOM else middle
    return page


def cmd(name, target, **params):
    node = {"cmd": name, "target": target}
    node.update(params)
    return node


def action(*commands):
    return {"enabled": True, "commands": list(commands)}


def actions(height):
    # A "script" command's target names the script function it calls.
    # The card turns edge-on, changes face while nobody can see it, and turns
    # on from the other side, so neither face is ever shown mirrored.
    turn = dict(direction=1, addUp=False)
    return {
        "start": action(cmd("script", "onTick")),
        "tick": action(cmd("script", "onTick")),
        "clockEnter": action(cmd("scale", "Clock", size=103, duration=0.25)),
        "clockLeave": action(cmd("scale", "Clock", size=100, duration=0.25)),
        "clockPress": action(cmd("scale", "Clock", size=96, duration=0.1),
                             cmd("scale", "Clock", size=103, duration=0.3, interpolation=9, delay=0.1)),
        "clockSettings": action(cmd("ShowSetting", "DateTime")),
        "goPage1": action(cmd("GoPage", "global", pageIndex=0)),
        "goPage2": action(cmd("GoPage", "global", pageIndex=1)),
        "cardEnter": action(cmd("move", "SysCard", mode="move", x=1480, y=height - 288, duration=0.25)),
        "cardLeave": action(cmd("move", "SysCard", mode="move", x=1480, y=height - 280, duration=0.25)),
        "toggleDetails": action(cmd("changeVisible", "SysDetails", mode="switch", transitionEffect="Circle",
                                    duration=0.6),
                                cmd("rotation", "Chevron", angle=180, duration=0.3)),
        "flipCard": action(
            cmd("flip3d", "DayCard", angle=90, duration=0.25, animationType=0, interpolation=1, **turn),
            cmd("changeVisible", "FrontFace", mode="switch", duration=0, delay=0.26),
            cmd("changeVisible", "BackFace", mode="switch", duration=0, delay=0.26),
            cmd("flip3d", "DayCard", angle=-90, duration=0, delay=0.27, **turn),
            cmd("flip3d", "DayCard", angle=0, duration=0.25, animationType=1, interpolation=1, delay=0.28,
                **turn)),
    }


def layout(height):
    return {
        "onLoad": "start",
        "script": {"type": "text/lua", "src": "script.lua"},
        "layout": {
            "src": "images/bg.png", "color": "8,12,30,255", "wrapMode": 3,
            "pages": {"page1": fit(page1(), height), "page2": fit(page2(), height)},
        },
        "dataSource": [
            {"type": "dateTimeData", "name": "DateTime", "onDataUpdated": "tick"},
            {"type": "sysInfoData", "name": "System", "interval": 2000},
        ],
        "setting": {w("settingPage"): {"dataSource": "DateTime"}},
        "actions": actions(height),
    }


def write(folder, name, content):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)
    print("%-32s %6d bytes" % (os.path.relpath(path, THEMES), os.path.getsize(path)))


def main():
    global LANG
    for LANG in WORDS:
        folder = THEME if LANG == "en" else THEME + "." + LANG
        os.makedirs(folder, exist_ok=True)
        for name, height in LAYOUTS:
            write(folder, name, json.dumps(layout(height), ensure_ascii=False, indent=4) + "\n")
        if LANG == "en":
            continue
        with open(os.path.join(THEME, "script.lua"), encoding="utf-8") as f:
            script = f.read()
        for english, translated in SCRIPT_WORDS[LANG].items():
            quoted = '"%s"' % english
            if quoted not in script:
                raise SystemExit("script.lua no longer shows %s" % quoted)
            script = script.replace(quoted, '"%s"' % translated)
        write(folder, "script.lua", script)


if __name__ == "__main__":
    main()
