#!/usr/bin/python3
"""Makes the gallery picture (preview.jpg) of the "Default" theme from a
render of its first page.

The render comes from the theme's own test, which draws the scene offscreen
exactly as the program does:

  VT_DEFAULT_THEME_SHOT=/tmp/default.png \
      build-<you>/tests/test_themes_defaulttheme --gtest_filter='*OnlyTheBackground*'
  /usr/bin/python3 tools/theme/make_preview.py /tmp/default.png

The theme installed under a Chinese interface has a picture of its own,
made from the screenshot its first-start journey keeps
(build-<you>/tests/defaultthemex/zh_CN.UTF-8.png after
ctest -R defaultthemex) and written with
  /usr/bin/python3 tools/theme/make_preview.py <that screenshot> zh_CN
"""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
THEMES = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "Themes"))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_preview.py <render of the first page, 1920x1080 PNG> [language]")
    folder = "Default" if len(sys.argv) == 2 else "Default." + sys.argv[2]
    out = os.path.join(THEMES, folder, "preview.jpg")
    img = Image.open(sys.argv[1]).convert("RGB")
    img = img.resize((960, 540), Image.LANCZOS)
    img.save(out, quality=86, optimize=True, progressive=True)
    print("%s %d bytes" % (os.path.relpath(out, THEMES), os.path.getsize(out)))


if __name__ == "__main__":
    main()
