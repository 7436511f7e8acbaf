#!/usr/bin/python3
"""Makes the fonts of the shipped "Default" theme from Debian's free fonts.

The clock and the Latin texts use Roboto (fonts-roboto-unhinted), the
Chinese calendar line WenQuanYi Micro Hei (fonts-wqy-microhei); both are
under the Apache License 2.0. A whole CJK font is several megabytes, so each
font is cut down (python3-fonttools) to exactly the characters the theme can
show, and renamed so that it never stands in for, or is shadowed by, the full
font installed on the computer.

Run with Debian's Python: /usr/bin/python3 tools/theme/make_fonts.py
Writes resources/Themes/Default/Fonts/*.ttf and the licence texts beside them.
"""
import os
import shutil

from fontTools import subset
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "Themes", "Default", "Fonts"))

ROBOTO = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/"
MICROHEI = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
APACHE = "/usr/share/common-licenses/Apache-2.0"

# Printable ASCII and the few typographic signs the theme's own texts use.
LATIN = "".join(chr(c) for c in range(0x20, 0x7F)) + "·°–—…’"

# Everything the date-and-time source's Chinese labels can hold: digits and
# the numerals of lunar days and months, the leap-month mark, the heavenly
# stems and earthly branches, the zodiac animals, the 24 solar terms (with
# the "[n天]" of a term still ahead), the weekday characters and the words
# of the theme's own calendar texts.
NUMERALS = "零一二三四五六七八九十廿初正冬腊闰"
STEMS = "甲乙丙丁戊己庚辛壬癸"
BRANCHES = "子丑寅卯辰巳午未申酉戌亥"
ANIMALS = "鼠牛虎兔龙蛇马羊猴鸡狗猪"
TERMS = ("立春雨水惊蛰春分清明谷雨立夏小满芒种夏至小暑大暑"
         "立秋处暑白露秋分寒露霜降立冬小雪大雪冬至小寒大寒")
WORDS = "年月日天星期农历节气今第周"
# The theme's own words under a Chinese interface (make_layout.py's WORDS
# and SCRIPT_WORDS) and the signs of the zodiac that the language table
# gives the date-and-time source.
WORDS_CN = ("上下了交共内击到区和器回夜好存已换早时晚深点理用置翻背行设运钟间面页"
            "白羊金牛双子巨蟹狮处女天秤蝎射手摩羯水瓶鱼座")
CJK_PUNCT = "，。、：·[]【】（）"
CHINESE = NUMERALS + STEMS + BRANCHES + ANIMALS + TERMS + WORDS + WORDS_CN + CJK_PUNCT + LATIN


def rename(font, family, style="Regular"):
    """Gives the font a family name of its own on every platform entry."""
    full = family if style == "Regular" else family + " " + style
    ps = full.replace(" ", "-")
    names = font["name"]
    for rec in list(names.names):
        if rec.nameID in (16, 17, 21, 22):  # typographic names: not needed
            names.removeNames(nameID=rec.nameID)
    for nid, text in ((1, family), (2, style), (3, ps), (4, full), (6, ps)):
        names.setName(text, nid, 3, 1, 0x409)
        names.setName(text, nid, 1, 0, 0)
    for rec in list(names.names):
        if rec.nameID in (1, 2, 3, 4, 6) and not (
                (rec.platformID, rec.platEncID, rec.langID) in ((3, 1, 0x409), (1, 0, 0))):
            names.removeNames(nameID=rec.nameID, platformID=rec.platformID,
                              platEncID=rec.platEncID, langID=rec.langID)


def make(source, target, family, chars, font_number=0):
    options = subset.Options()
    options.layout_features = ["kern", "liga", "tnum", "lnum"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.font_number = font_number
    font = subset.load_font(source, options)
    sub = subset.Subsetter(options)
    sub.populate(text=chars)
    sub.subset(font)
    rename(font, family)
    font["OS/2"].usWeightClass = 400  # one face per family: always the regular one
    subset.save_font(font, target, options)
    TTFont(target)  # reads back, so a broken file fails here
    print("%-26s %7d bytes  %d characters" % (os.path.basename(target), os.path.getsize(target), len(set(chars))))


def licence(name, header):
    with open(APACHE, encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        f.write(header.strip() + "\n\n" + "=" * 72 + "\n\n" + text)


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.endswith(".ttf"):
            os.remove(os.path.join(OUT, old))
    make(ROBOTO + "Roboto-Thin.ttf", os.path.join(OUT, "VantoraClock-Thin.ttf"), "Vantora Clock", LATIN)
    make(ROBOTO + "Roboto-Light.ttf", os.path.join(OUT, "VantoraSans-Light.ttf"), "Vantora Sans", LATIN)
    make(MICROHEI, os.path.join(OUT, "VantoraHei.ttf"), "Vantora Hei", CHINESE)
    licence("LICENSE-Roboto.txt", """
VantoraClock-Thin.ttf and VantoraSans-Light.ttf are made from Roboto Thin and
Roboto Light (Debian package fonts-roboto-unhinted).

Copyright 2015 Google Inc.
Licensed under the Apache License, Version 2.0 (below).

Changes: cut down to printable ASCII and a few typographic signs, hinting
removed, and renamed "Vantora Clock" and "Vantora Sans" by
tools/theme/make_fonts.py.
""")
    licence("LICENSE-WenQuanYi.txt", """
VantoraHei.ttf is made from WenQuanYi Micro Hei (Debian package
fonts-wqy-microhei), which the WenQuanYi project offers under the Apache
License 2.0 or the GNU GPL 3 with the font exception; it is used here under
the Apache License, Version 2.0 (below).

Copyright 2008-2009 The WenQuanYi Project Board of Trustees
Copyright 2008-2009 Qianqian Fang, mozbug
Based on the Droid font family: Copyright 2006-2008 Google Corporation,
Steve Matteson, Ascender Corp.
Some CJK punctuation from Ume-Font: Copyright 2003-2004 Electronic Font Open
Laboratory, 1990-2003 Wada Laboratory, the University of Tokyo.

Changes: cut down to the characters of the Chinese calendar texts (numerals,
stems, branches, zodiac animals, solar terms, weekdays), of the theme's
Chinese words and ASCII, hinting
removed, and renamed "Vantora Hei" by tools/theme/make_fonts.py.
""")


if __name__ == "__main__":
    main()
