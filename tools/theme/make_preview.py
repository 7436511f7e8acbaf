#!/usr/bin/python3
"""Makes the gallery picture (preview.jpg) of the "Default" theme from a
render of its first page.

The render comes from the theme's own test, which draws the scene offscreen
exactly as the program does:

  VT_DEFAULT_THEME_SHOT=/tmp/default.png \
      build-<you>/tests/test_themes_defaulttheme --gtest_filter='*OnlyTheBackground*'
  /usr/bin/python3 tools/theme/make_preview.py /tmp/default.png
"""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "Themes", "Default", "preview.jpg"))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_preview.py <render of the first page, 1920x1080 PNG>")
    img = Image.open(sys.argv[1]).convert("RGB")
    img = img.resize((960, 540), Image.LANCZOS)
    img.save(OUT, quality=86, optimize=True, progressive=True)
    print("preview.jpg %d bytes" % os.path.getsize(OUT))


if __name__ == "__main__":
    main()
