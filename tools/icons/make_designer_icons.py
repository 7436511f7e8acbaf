#!/usr/bin/python3
"""Draws the designer's own icons: the kinds of the component box, the
commands of the trigger-and-command and target pickers, and the transition
effects of the Change Visible command.

Each icon is a small line drawing, dark grey and blue on transparent ground
(the designer's lists are light), drawn four times larger and reduced so
that its edges are smooth. Only the standard
library is used (the PNG writer is a few lines of zlib).

Run with Debian's Python: /usr/bin/python3 tools/icons/make_designer_icons.py
Writes resources/Designer/Res/Images/{Controls,DataSources,CMD,Transitions}/*.png
and resources/Designer/Res/Images/default30.png.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "Designer", "Res", "Images"))
SS = 4  # supersampling

INK = (58, 70, 88)
ACCENT = (30, 144, 255)
WARM = (255, 176, 64)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.n = size * SS
        # premultiplied-free RGBA floats, painted in order
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.n * self.n)]

    def _blend(self, x, y, colour, alpha=1.0):
        if 0 <= x < self.n and 0 <= y < self.n:
            p = self.px[y * self.n + x]
            a = alpha
            out_a = a + p[3] * (1 - a)
            if out_a <= 0:
                return
            for i in range(3):
                p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a
            p[3] = out_a

    def shape(self, inside, colour, box=None):
        """Fills every sample point (in icon units) for which inside(x, y)."""
        x0, y0, x1, y1 = box or (0, 0, self.size, self.size)
        for sy in range(max(0, int(y0 * SS) - 1), min(self.n, int(y1 * SS) + 2)):
            for sx in range(max(0, int(x0 * SS) - 1), min(self.n, int(x1 * SS) + 2)):
                x, y = (sx + 0.5) / SS, (sy + 0.5) / SS
                if inside(x, y):
                    self._blend(sx, sy, colour)

    def rect(self, x0, y0, x1, y1, colour):
        self.shape(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, colour, (x0, y0, x1, y1))

    def frame(self, x0, y0, x1, y1, w, colour):
        self.shape(lambda x, y: (x0 <= x <= x1 and y0 <= y <= y1)
                   and not (x0 + w < x < x1 - w and y0 + w < y < y1 - w), colour, (x0, y0, x1, y1))

    def disc(self, cx, cy, r, colour):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour, (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, w, colour, start=0.0, end=360.0):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if not (r - w / 2 <= d <= r + w / 2):
                return False
            a = math.degrees(math.atan2(cy - y, x - cx)) % 360
            return start <= a <= end if start <= end else (a >= start or a <= end)
        self.shape(inside, colour, (cx - r - w, cy - r - w, cx + r + w, cy + r + w))

    def line(self, ax, ay, bx, by, w, colour):
        def inside(x, y):
            dx, dy = bx - ax, by - ay
            length2 = dx * dx + dy * dy or 1e-9
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
            return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= w / 2
        self.shape(inside, colour, (min(ax, bx) - w, min(ay, by) - w, max(ax, bx) + w, max(ay, by) + w))

    def polygon(self, pts, colour):
        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.shape(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def arrow(self, ax, ay, bx, by, w, colour, head=5.0):
        self.line(ax, ay, bx, by, w, colour)
        a = math.atan2(by - ay, bx - ax)
        left = (bx - head * math.cos(a - 0.5), by - head * math.sin(a - 0.5))
        right = (bx - head * math.cos(a + 0.5), by - head * math.sin(a + 0.5))
        self.polygon([(bx + math.cos(a), by + math.sin(a)), left, right], colour)

    def png(self, path):
        rows = []
        for y in range(self.size):
            row = bytearray([0])
            for x in range(self.size):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SS):
                    for sx in range(SS):
                        p = self.px[(y * SS + sy) * self.n + x * SS + sx]
                        for i in range(3):
                            acc[i] += p[i] * p[3]
                        acc[3] += p[3]
                a = acc[3] / (SS * SS)
                if acc[3] > 0:
                    rgb = [int(round(acc[i] / acc[3])) for i in range(3)]
                else:
                    rgb = [0, 0, 0]
                row += bytes(rgb + [int(round(a * 255))])
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                    chunk(b"IEND", b""))


# ---- the kinds (32 x 32) ------------------------------------------------------------

def picture(c):
    c.frame(4, 7, 28, 25, 2, INK)
    c.polygon([(7, 23), (14, 14), (19, 20), (22, 17), (26, 23)], INK)
    c.disc(21, 12, 2.2, WARM)


def text(c):
    c.polygon([(7, 25), (14.5, 6), (17.5, 6), (25, 25), (21.5, 25), (16, 10.5), (10.5, 25)], INK)
    c.rect(11, 17, 21, 19.5, INK)


def layer(c):
    c.polygon([(16, 6), (28, 12), (16, 18), (4, 12)], INK)
    c.frame(4, 17, 28, 17.1, 0, INK)
    c.line(4, 18, 16, 24, 2, ACCENT)
    c.line(16, 24, 28, 18, 2, ACCENT)


def layer3d(c):
    c.polygon([(6, 10), (20, 6), (26, 12), (12, 16)], INK)
    c.polygon([(6, 10), (12, 16), (12, 27), (6, 21)], ACCENT)
    c.polygon([(12, 16), (26, 12), (26, 23), (12, 27)], (150, 170, 200))


def animate(c):
    for i, x in enumerate((4, 12, 20)):
        c.frame(x, 9, x + 8, 23, 1.5, INK if i < 2 else ACCENT)
    c.polygon([(14.5, 13), (18.5, 16), (14.5, 19)], WARM)


def gif(c):
    c.frame(3, 8, 29, 24, 2, INK)
    for i, x in enumerate((8, 14.5, 21)):
        c.rect(x, 13, x + 3.5, 19, ACCENT if i == 1 else INK)


def swim(c):
    c.polygon([(6, 16), (14, 10), (22, 16), (14, 22)], INK)
    c.polygon([(21, 16), (28, 11), (28, 21)], INK)
    c.disc(11, 15, 1.3, (20, 30, 50))
    for x in (5, 13, 21):
        c.ring(x + 3, 27, 3, 1.5, ACCENT, 20, 160)


def spectrum(c):
    for x, h in ((5, 8), (10, 15), (15, 21), (20, 12), (25, 17)):
        c.rect(x, 27 - h, x + 3, 27, ACCENT if h > 14 else INK)


def datetime(c):
    c.ring(16, 16, 11, 2.4, INK)
    c.line(16, 16, 16, 9, 2.2, INK)
    c.line(16, 16, 21, 19, 2.2, ACCENT)
    c.disc(16, 16, 1.8, INK)


def weather(c):
    c.disc(12, 12, 5, WARM)
    c.disc(14, 20, 5, INK)
    c.disc(20, 17, 6, INK)
    c.disc(25, 21, 4, INK)
    c.rect(14, 21, 25, 25, INK)


def sysinfo(c):
    c.frame(9, 9, 23, 23, 2, INK)
    c.rect(13, 13, 19, 19, ACCENT)
    for p in (12, 16, 20):
        c.line(p, 4, p, 9, 1.5, INK)
        c.line(p, 23, p, 28, 1.5, INK)
        c.line(4, p, 9, p, 1.5, INK)
        c.line(23, p, 28, p, 1.5, INK)


def shortcut(c):
    c.frame(5, 5, 27, 27, 2, INK)
    c.arrow(11, 21, 21, 11, 2.4, ACCENT, 6)


def spectrum_data(c):
    c.ring(16, 16, 11, 2, INK)
    for x, h in ((10, 6), (14, 12), (18, 9), (22, 4)):
        c.rect(x - 1.2, 16 - h / 2, x + 1.2, 16 + h / 2, ACCENT)


KINDS = {
    "Controls": {"Image": picture, "Text": text, "Layer": layer, "Layer3D": layer3d, "AnimateImage": animate,
                 "GIF": gif, "SwimLayer": swim, "Spectrum": spectrum},
    "DataSources": {"DateTimeData": datetime, "WeatherData": weather, "SysInfoData": sysinfo,
                    "ShortcutData": shortcut, "SpectrumData": spectrum_data},
}


# ---- the commands (30 x 30) ----------------------------------------------------------------

def c_move(c):
    c.frame(4, 11, 12, 19, 1.5, INK)
    c.arrow(13, 15, 26, 15, 2.2, ACCENT)


def c_rotation(c):
    c.ring(15, 15, 9, 2.2, INK, 60, 330)
    c.polygon([(19, 3), (24, 8.5), (17.5, 9.5)], ACCENT)


def c_scale(c):
    c.frame(4, 14, 13, 26, 1.5, INK)
    c.frame(4, 4, 26, 26, 1.2, (150, 170, 200))
    c.arrow(13, 17, 23, 7, 2, ACCENT, 5)


def c_resize(c):
    c.frame(4, 8, 26, 22, 1.5, INK)
    c.arrow(15, 15, 25, 15, 1.8, ACCENT, 4)
    c.arrow(15, 15, 5, 15, 1.8, ACCENT, 4)


def c_flip3d(c):
    c.polygon([(6, 7), (14, 10), (14, 20), (6, 23)], INK)
    c.polygon([(24, 7), (16, 10), (16, 20), (24, 23)], ACCENT)
    c.ring(15, 15, 12, 1.2, (150, 170, 200), 200, 340)


def c_movez(c):
    c.frame(9, 9, 21, 21, 1.5, INK)
    c.frame(4, 4, 26, 26, 1.2, (150, 170, 200))
    c.arrow(15, 15, 25, 25, 1.8, ACCENT, 4)


def c_visible(c):
    c.ring(15, 21, 12, 2, INK, 35, 145)
    c.ring(15, 9, 12, 2, INK, 215, 325)
    c.disc(15, 15, 3.5, ACCENT)


def c_property(c):
    for y in (8, 15, 22):
        c.line(5, y, 25, y, 1.6, INK)
    c.disc(10, 8, 2.6, ACCENT)
    c.disc(20, 15, 2.6, ACCENT)
    c.disc(13, 22, 2.6, ACCENT)


def c_script(c):
    c.line(11, 8, 4, 15, 2, INK)
    c.line(4, 15, 11, 22, 2, INK)
    c.line(19, 8, 26, 15, 2, INK)
    c.line(26, 15, 19, 22, 2, INK)
    c.line(17, 6, 13, 24, 2, ACCENT)


def c_custom(c):
    c.line(4, 24, 10, 12, 1.8, INK)
    c.line(10, 12, 17, 18, 1.8, INK)
    c.line(17, 18, 26, 6, 1.8, INK)
    for x, y in ((4, 24), (10, 12), (17, 18), (26, 6)):
        c.disc(x, y, 2.2, ACCENT)


def c_play(c):
    c.polygon([(9, 6), (24, 15), (9, 24)], ACCENT)


def c_pause(c):
    c.rect(8, 6, 12.5, 24, INK)
    c.rect(17.5, 6, 22, 24, INK)


def c_stop(c):
    c.rect(7, 7, 23, 23, INK)


def c_fliphorz(c):
    c.polygon([(4, 8), (13, 15), (4, 22)], INK)
    c.polygon([(26, 8), (17, 15), (26, 22)], ACCENT)
    c.line(15, 4, 15, 26, 1.2, (150, 170, 200))


def c_flipreset(c):
    c.ring(15, 15, 9, 2.2, INK, 100, 30)
    c.polygon([(3, 10), (11, 11), (6, 17)], ACCENT)


def c_start(c):
    c.ring(15, 15, 10, 2, INK)
    c.polygon([(12, 9), (21, 15), (12, 21)], ACCENT)


def c_update(c):
    c.ring(15, 15, 9, 2.2, INK, 30, 170)
    c.ring(15, 15, 9, 2.2, INK, 210, 350)
    c.polygon([(23, 4), (25.5, 12), (18, 10)], ACCENT)
    c.polygon([(7, 26), (4.5, 18), (12, 20)], ACCENT)


def c_setting(c):
    c.ring(15, 15, 6, 3, INK)
    for i in range(8):
        a = math.radians(i * 45)
        c.line(15 + 7 * math.cos(a), 15 + 7 * math.sin(a), 15 + 11 * math.cos(a), 15 + 11 * math.sin(a), 3, INK)
    c.disc(15, 15, 2, ACCENT)


def c_open(c):
    c.polygon([(4, 9), (11, 9), (13, 11), (26, 11), (26, 24), (4, 24)], INK)
    c.arrow(12, 21, 21, 14, 2, ACCENT, 4.5)


def c_default(c):
    c.disc(15, 15, 10, (150, 170, 200))
    c.disc(15, 15, 4, ACCENT)


COMMANDS = {
    "move": c_move, "rotation": c_rotation, "scale": c_scale, "resize": c_resize, "flip3d": c_flip3d,
    "movez": c_movez, "changevisible": c_visible, "changeproperty": c_property, "script": c_script,
    "customani": c_custom, "play": c_play, "pause": c_pause, "stop": c_stop, "fliphorz": c_fliphorz,
    "flipreset": c_flipreset, "start": c_start, "updatedata": c_update, "showsetting": c_setting,
    "openshortcut": c_open,
}


# ---- the transition effects of Change Visible (24 x 24): what each does to a
# picture, drawn on a small frame ------------------------------------------------------

def t_frame(c):
    c.frame(3, 3, 21, 21, 1.4, INK)


def t_fade(c):
    t_frame(c)
    for i, a in enumerate((1.0, 0.6, 0.3)):
        col = tuple(int(255 - (255 - v) * a) for v in ACCENT)
        c.rect(6 + i * 4.3, 7, 9.5 + i * 4.3, 17, col)


def t_flashfade(c):
    t_frame(c)
    c.polygon([(13, 5), (8, 13), (12, 13), (10, 19), (16, 10), (12, 10)], WARM)


def t_blur(c):
    t_frame(c)
    for r, a in ((6, 0.25), (4.5, 0.5), (3, 1.0)):
        c.disc(12, 12, r, tuple(int(255 - (255 - v) * a) for v in ACCENT))


def t_ripple(c):
    t_frame(c)
    for r in (3, 5.5, 8):
        c.ring(12, 12, r, 1.2, ACCENT)


def t_wave(c):
    t_frame(c)
    pts = [(5 + i * 0.5, 12 + 3.5 * math.sin(i * 0.5)) for i in range(29)]
    for a, b in zip(pts, pts[1:]):
        c.line(a[0], a[1], b[0], b[1], 1.6, ACCENT)


def t_water(c):
    t_frame(c)
    c.polygon([(12, 5), (16.5, 12.5), (7.5, 12.5)], ACCENT)
    c.disc(12, 14, 4.5, ACCENT)


def t_dissolve(c):
    t_frame(c)
    for i, (x, y) in enumerate([(6, 6), (11, 7), (16, 6), (8, 11), (14, 12), (6, 16), (11, 16), (16, 17)]):
        c.rect(x, y, x + 2.5, y + 2.5, ACCENT if i % 2 else INK)


def t_wiggle(c):
    t_frame(c)
    for x0 in (7, 12, 17):
        c.line(x0, 6, x0 - 2, 10, 1.4, ACCENT)
        c.line(x0 - 2, 10, x0 + 1, 14, 1.4, ACCENT)
        c.line(x0 + 1, 14, x0 - 1, 18, 1.4, ACCENT)


def t_circle(c):
    t_frame(c)
    c.disc(12, 12, 6, ACCENT)


def t_pixelate(c):
    t_frame(c)
    for y in range(3):
        for x in range(3):
            if (x + y) % 2 == 0:
                c.rect(6 + x * 4, 6 + y * 4, 9.5 + x * 4, 9.5 + y * 4, ACCENT)


def t_crumple(c):
    t_frame(c)
    c.polygon([(6, 7), (11, 5), (18, 8), (16, 13), (18, 18), (10, 19), (6, 15), (8, 11)], ACCENT)


def t_magnify(c):
    t_frame(c)
    c.ring(11, 11, 4.5, 1.8, ACCENT)
    c.line(14.5, 14.5, 18.5, 18.5, 2.2, INK)


def t_drop(c):
    t_frame(c)
    c.rect(8, 5, 16, 11, (150, 170, 200))
    c.arrow(12, 11, 12, 19, 1.8, ACCENT, 4)


def t_bright(c):
    t_frame(c)
    c.disc(12, 12, 3.2, WARM)
    for i in range(8):
        a = math.radians(i * 45)
        c.line(12 + 5 * math.cos(a), 12 + 5 * math.sin(a), 12 + 7.5 * math.cos(a), 12 + 7.5 * math.sin(a), 1.3, WARM)


def t_slide(c):
    t_frame(c)
    c.rect(5, 7, 12, 17, (150, 170, 200))
    c.arrow(12, 12, 19, 12, 1.8, ACCENT, 4)


def t_swirl(c):
    t_frame(c)
    pts = []
    for i in range(60):
        a = i * 0.2
        r = 0.9 + i * 0.12
        pts.append((12 + r * math.cos(a), 12 + r * math.sin(a)))
    for a, b in zip(pts, pts[1:]):
        c.line(a[0], a[1], b[0], b[1], 1.4, ACCENT)


TRANSITIONS = {
    "Fade": t_fade, "FlashFade": t_flashfade, "Blur": t_blur, "Ripple": t_ripple, "Wave": t_wave,
    "Water": t_water, "Dissolve": t_dissolve, "Wiggle": t_wiggle, "Circle": t_circle, "Pixelate": t_pixelate,
    "Crumple": t_crumple, "Magnify": t_magnify, "Drop": t_drop, "Bright": t_bright, "Slide": t_slide,
    "Swirl": t_swirl,
}


def main():
    for folder, kinds in KINDS.items():
        for name, draw in kinds.items():
            c = Canvas(32)
            draw(c)
            c.png(os.path.join(OUT, folder, name + ".png"))
    for key, draw in COMMANDS.items():
        c = Canvas(30)
        draw(c)
        c.png(os.path.join(OUT, "CMD", key + ".png"))
    c = Canvas(30)
    c_default(c)
    c.png(os.path.join(OUT, "default30.png"))
    for name, draw in TRANSITIONS.items():
        c = Canvas(24)
        draw(c)
        c.png(os.path.join(OUT, "Transitions", name + ".png"))


if __name__ == "__main__":
    main()
