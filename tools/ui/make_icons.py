#!/usr/bin/env python3
"""Draws the interface icons as white-on-transparent PNGs under assets/textures/ui/.

The images tint them (the Image colour multiplies the white), so one picture serves every
colour. Shapes are point-in-shape tests sampled 4x4 per pixel for smooth edges; no imaging
library is needed. Run from the repository root: python3 tools/ui/make_icons.py
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "textures", "ui")
SIZE = 128
SS = 4


def write_png(path, size, alpha):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw += bytes((255, 255, 255, alpha[y * size + x]))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def render(inside):
    alpha = []
    for py in range(SIZE):
        for px in range(SIZE):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    # Unit coordinates: -1..1, y up.
                    x = ((px + (sx + 0.5) / SS) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SS) / SIZE) * 2
                    hits += 1 if inside(x, y) else 0
            alpha.append(round(255 * hits / (SS * SS)))
    return alpha


# ---- shapes ----

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def box(cx, cy, hw, hh, radius=0.0, angle=0.0):
    ca, sa = math.cos(angle), math.sin(angle)

    def f(x, y):
        dx, dy = x - cx, y - cy
        dx, dy = dx * ca + dy * sa, -dx * sa + dy * ca
        qx, qy = abs(dx) - (hw - radius), abs(dy) - (hh - radius)
        out = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0)
        return out <= radius
    return f


def capsule(ax, ay, bx, by, r):
    def f(x, y):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        return math.hypot(x - ax - t * vx, y - ay - t * vy) <= r
    return f


def polygon(points):
    def f(x, y):
        inside = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                inside = not inside
        return inside
    return f


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def ring(cx, cy, r_out, r_in, a0=-math.pi, a1=math.pi):
    def f(x, y):
        d = math.hypot(x - cx, y - cy)
        a = math.atan2(y - cy, x - cx)
        return r_in <= d <= r_out and a0 <= a <= a1
    return f


def star(cx, cy, r_out, r_in, points=5):
    pts = []
    for i in range(points * 2):
        a = math.pi / 2 + i * math.pi / points
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def gear():
    teeth = [box(0, 0, 0.16, 0.86, 0.05, angle=i * math.pi / 4) for i in range(4)]
    return minus(union(circle(0, 0, 0.66), *teeth), circle(0, 0, 0.27))


ICONS = {
    "gear": gear(),
    "star": star(0, -0.04, 0.92, 0.42),
    "shirt": polygon([(-0.32, 0.78), (-0.9, 0.45), (-0.68, 0.05), (-0.48, 0.15), (-0.48, -0.82), (0.48, -0.82),
                      (0.48, 0.15), (0.68, 0.05), (0.9, 0.45), (0.32, 0.78), (0.18, 0.62), (0.0, 0.55),
                      (-0.18, 0.62)]),
    "grid": union(*[box(-0.58 + 0.58 * i, -0.58 + 0.58 * j, 0.22, 0.22, 0.08) for i in range(3) for j in range(3)]),
    "close": union(capsule(-0.6, -0.6, 0.6, 0.6, 0.17), capsule(-0.6, 0.6, 0.6, -0.6, 0.17)),
    "note": union(circle(-0.32, -0.55, 0.3), box(-0.06, 0.1, 0.08, 0.68), box(0.25, 0.66, 0.34, 0.13, 0.05,
                                                                                angle=-0.35)),
    "speaker": union(box(-0.62, 0, 0.2, 0.28, 0.05), polygon([(-0.5, 0.28), (0.0, 0.72), (0.0, -0.72), (-0.5, -0.28)]),
                     ring(0.05, 0, 0.45, 0.32, -0.9, 0.9), ring(0.05, 0, 0.8, 0.67, -0.9, 0.9)),
    "vibrate": union(minus(box(0, 0, 0.36, 0.7, 0.12), box(0, 0.02, 0.24, 0.52, 0.04)),
                     capsule(-0.62, 0.4, -0.62, -0.4, 0.07), capsule(0.62, 0.4, 0.62, -0.4, 0.07),
                     capsule(-0.85, 0.25, -0.85, -0.25, 0.07), capsule(0.85, 0.25, 0.85, -0.25, 0.07)),
    "pause": union(box(-0.32, 0, 0.17, 0.62, 0.08), box(0.32, 0, 0.17, 0.62, 0.08)),
    "play": polygon([(-0.45, 0.7), (0.75, 0.0), (-0.45, -0.7)]),
    "home": union(polygon([(-0.85, 0.05), (0.0, 0.82), (0.85, 0.05)]),
                  minus(box(0, -0.38, 0.56, 0.46, 0.06), box(0, -0.55, 0.16, 0.3, 0.04))),
    "coin": minus(circle(0, 0, 0.92), minus(circle(0, 0, 0.74), union(box(0, 0, 0.12, 0.5, 0.05)))),
    # In-level displays: the rewarded-video badge, the hint lamp, the tutorial hand and arrow.
    "video": union(box(-0.18, 0, 0.58, 0.46, 0.14), polygon([(0.3, 0.0), (0.9, 0.42), (0.9, -0.42)])),
    "lamp": union(minus(circle(0, 0.22, 0.62), union(box(0, 0.12, 0.05, 0.3), box(0, -0.2, 0.22, 0.05))),
                  box(0, -0.5, 0.3, 0.1, 0.05), box(0, -0.73, 0.22, 0.08, 0.06)),
    "hand": union(capsule(-0.2, -0.1, -0.2, 0.78, 0.17), box(0.1, -0.5, 0.48, 0.38, 0.22),
                  capsule(0.08, -0.25, 0.08, 0.12, 0.15), capsule(0.38, -0.25, 0.38, 0.02, 0.14),
                  capsule(-0.42, -0.45, -0.62, -0.05, 0.13)),
    "disc": circle(0, 0, 0.98),
    "arrow": union(box(-0.2, 0, 0.5, 0.2, 0.06), polygon([(0.2, 0.6), (0.9, 0.0), (0.2, -0.6)])),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    only = set(sys.argv[1:])
    for name, shape in ICONS.items():
        if only and name not in only:
            continue
        path = os.path.join(OUT, name + ".png")
        write_png(path, SIZE, render(shape))
        print("wrote", os.path.relpath(path, ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
