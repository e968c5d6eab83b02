"""A tiny RGBA canvas with anti-aliased flat shapes, written out as PNG (no imaging library needed)."""
import math
import struct
import zlib


def hex_color(h, a=1.0):
    h = h.lstrip('#')
    r, g, b = int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16)
    if len(h) == 8:
        a = int(h[6:8], 16) / 255
    return (r / 255, g / 255, b / 255, a)


def shade(c, k):
    """Darker (k < 1) or lighter (k > 1) version of a colour."""
    r, g, b, a = c
    if k < 1:
        return (r * k, g * k, b * k, a)
    t = k - 1
    return (r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t, a)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def _blend(self, i, c, cov):
        if cov <= 0:
            return
        a = c[3] * min(cov, 1.0)
        d = self.px[i]
        out_a = a + d[3] * (1 - a)
        if out_a <= 0:
            return
        for k in range(3):
            d[k] = (c[k] * a + d[k] * d[3] * (1 - a)) / out_a
        d[3] = out_a

    def shape(self, sdf, color, bbox):
        """Fills where sdf(x, y) < 0 (pixel units), with a one-pixel soft edge."""
        x0, y0, x1, y1 = bbox
        for y in range(max(0, int(y0) - 2), min(self.h, int(y1) + 3)):
            for x in range(max(0, int(x0) - 2), min(self.w, int(x1) + 3)):
                d = sdf(x + 0.5, y + 0.5)
                cov = 0.5 - d
                if cov > 0:
                    self._blend(y * self.w + x, color, cov)

    def circle(self, cx, cy, r, color):
        self.shape(lambda x, y: math.hypot(x - cx, y - cy) - r, color, (cx - r, cy - r, cx + r, cy + r))

    def ellipse(self, cx, cy, rx, ry, color):
        def sdf(x, y):
            nx, ny = (x - cx) / rx, (y - cy) / ry
            k = math.hypot(nx, ny)
            return (k - 1) * min(rx, ry)
        self.shape(sdf, color, (cx - rx, cy - ry, cx + rx, cy + ry))

    def rrect(self, x0, y0, x1, y1, r, color):
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        hx, hy = (x1 - x0) / 2, (y1 - y0) / 2
        r = min(r, hx, hy)

        def sdf(x, y):
            qx, qy = abs(x - cx) - hx + r, abs(y - cy) - hy + r
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
        self.shape(sdf, color, (x0, y0, x1, y1))

    def polygon(self, pts, color):
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]

        def sdf(x, y):
            d = float('inf')
            inside = False
            n = len(pts)
            for i in range(n):
                ax, ay = pts[i]
                bx, by = pts[(i + 1) % n]
                ex, ey = bx - ax, by - ay
                wx, wy = x - ax, y - ay
                t = max(0, min(1, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
                d = min(d, math.hypot(wx - ex * t, wy - ey * t))
                if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                    inside = not inside
            return -d if inside else d
        self.shape(sdf, color, (min(xs), min(ys), max(xs), max(ys)))

    def save(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                raw += bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))

        def chunk(tag, data):
            body = tag + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)
