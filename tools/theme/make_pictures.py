#!/usr/bin/python3
"""Draws the pictures of the shipped "Default" theme (python3-pil, imagemagick).

The background is a night sky of soft colour glows. Its glows are smooth, so
they are worked out small and enlarged; the stars are drawn at the full 4K
size (3840 x 2160), so that a 4K screen shows them sharp. The icons are white line drawings, drawn four times
larger and reduced so that their edges are smooth.

Run with Debian's Python: /usr/bin/python3 tools/theme/make_pictures.py
Writes resources/Themes/Default/images/*.png.
"""
import math
import os
import random
import subprocess

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "Themes", "Default", "images"))


def lerp(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def background(out_w=3840, out_h=2160, w=960, h=540):
    top, bottom = (8, 12, 30), (22, 16, 44)
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        c = lerp(top, bottom, y / (h - 1))
        for x in range(w):
            px[x, y] = c
    # Soft glows: colour, centre and radius as shares of the picture.
    glows = [((20, 130, 150), 0.10, 1.00, 0.50, 0.75),
             ((100, 40, 160), 0.90, 0.05, 0.45, 0.60),
             ((30, 60, 150), 0.50, 0.60, 0.70, 0.40),
             ((170, 50, 120), 1.00, 1.00, 0.35, 0.55)]
    layer = Image.new("RGB", (w, h), (0, 0, 0))
    for colour, cx, cy, radius, strength in glows:
        glow = Image.new("L", (w, h), 0)
        d = ImageDraw.Draw(glow)
        r = radius * w
        d.ellipse((cx * w - r, cy * h - r * 0.7, cx * w + r, cy * h + r * 0.7), fill=int(255 * strength))
        glow = glow.filter(ImageFilter.GaussianBlur(r * 0.45))
        layer = Image.composite(Image.new("RGB", (w, h), colour), layer, glow)
    # The glows add light to the sky rather than cover it.
    base = img.load()
    lay = layer.load()
    for y in range(h):
        for x in range(w):
            b, g = base[x, y], lay[x, y]
            base[x, y] = tuple(min(255, b[i] + g[i] * 3 // 5) for i in range(3))
    img = img.resize((out_w, out_h), Image.BICUBIC)
    # A few faint stars, more of them high in the sky.
    k = out_w / w
    rnd = random.Random(7)
    d = ImageDraw.Draw(img)
    for _ in range(170):
        x = rnd.random() * out_w
        y = (rnd.random() ** 1.8) * out_h * 0.8
        v = rnd.randint(70, 190)
        s = (0.5 if rnd.random() < 0.85 else 0.9) * k
        d.ellipse((x - s, y - s, x + s, y + s), fill=(v, v, min(255, v + 25)))
    return img


def icon(draw_fn, size=64, scale=4):
    big = Image.new("RGBA", (size * scale, size * scale), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(big), size * scale)
    return big.resize((size, size), Image.LANCZOS)


WHITE = (255, 255, 255, 255)


def sun(d, s):
    c, r = s / 2, s * 0.17
    d.ellipse((c - r, c - r, c + r, c + r), outline=WHITE, width=int(s * 0.055))
    for i in range(8):
        a = i * math.pi / 4
        r1, r2 = s * 0.28, s * 0.40
        d.line((c + r1 * math.cos(a), c + r1 * math.sin(a), c + r2 * math.cos(a), c + r2 * math.sin(a)),
               fill=WHITE, width=int(s * 0.055))


def moon(d, s):
    c, r = s / 2, s * 0.34
    d.ellipse((c - r, c - r, c + r, c + r), fill=WHITE)
    off = s * 0.17
    d.ellipse((c - r + off, c - r - off * 0.6, c + r + off, c + r - off * 0.6), fill=(0, 0, 0, 0))


def cpu(d, s):
    w = int(s * 0.05)
    m = s * 0.26
    d.rounded_rectangle((m, m, s - m, s - m), radius=s * 0.06, outline=WHITE, width=w)
    i = s * 0.38
    d.rectangle((i, i, s - i, s - i), fill=WHITE)
    for k in range(3):
        p = s * (0.36 + k * 0.14)
        d.line((p, m, p, s * 0.12), fill=WHITE, width=w)
        d.line((p, s - m, p, s * 0.88), fill=WHITE, width=w)
        d.line((m, p, s * 0.12, p), fill=WHITE, width=w)
        d.line((s - m, p, s * 0.88, p), fill=WHITE, width=w)


def memory(d, s):
    w = int(s * 0.05)
    d.rounded_rectangle((s * 0.1, s * 0.3, s * 0.9, s * 0.66), radius=s * 0.05, outline=WHITE, width=w)
    for k in range(4):
        x = s * (0.2 + k * 0.17)
        d.rectangle((x, s * 0.38, x + s * 0.1, s * 0.55), fill=WHITE)
    for k in range(7):
        x = s * (0.16 + k * 0.11)
        d.line((x, s * 0.66, x, s * 0.76), fill=WHITE, width=w)


def chevron(d, s):
    w = int(s * 0.07)
    d.line((s * 0.28, s * 0.62, s * 0.5, s * 0.4), fill=WHITE, width=w)
    d.line((s * 0.5, s * 0.4, s * 0.72, s * 0.62), fill=WHITE, width=w)
    for x, y in ((s * 0.28, s * 0.62), (s * 0.5, s * 0.4), (s * 0.72, s * 0.62)):
        d.ellipse((x - w / 2, y - w / 2, x + w / 2, y + w / 2), fill=WHITE)


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        "bg.png": background(),
        "sun.png": icon(sun),
        "moon.png": icon(moon),
        "cpu.png": icon(cpu),
        "memory.png": icon(memory),
        "chevron.png": icon(chevron),
    }
    for name, img in pictures.items():
        path = os.path.join(OUT, name)
        img.save(path, optimize=True)
        if name == "bg.png":
            # The same pixels with every row filtered by its left neighbour:
            # a few more bytes, but decoded in well under half the time,
            # which the program's start waits for.
            subprocess.run(["convert", path, "-strip", "-define", "png:compression-filter=1",
                            "-define", "png:compression-level=9", path], check=True)
        print("%-12s %7d bytes" % (name, os.path.getsize(path)))


if __name__ == "__main__":
    main()
