#!/usr/bin/env python3
"""Checks screenshots of the render test taken one after another: each is a real frame (many
distinct colours, no single colour covering nearly all of it) and each differs from the one
before it where the ball is (every step between them recoloured the ball). Reads the
8-bit RGB/RGBA PNGs the engine writes with the standard library only."""
import os
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"FAIL: {path} is not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                sys.exit(f"FAIL: {path}: unexpected PNG format")
            bpp = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    pixels = [tuple(r[x * bpp:x * bpp + 3]) for r in rows for x in range(width)]
    return width, height, pixels


def check_frame(path, pixels):
    counts = {}
    for p in pixels:
        q = (p[0] >> 3, p[1] >> 3, p[2] >> 3)
        counts[q] = counts.get(q, 0) + 1
    top = max(counts.values()) / len(pixels)
    if len(counts) < 50 or top > 0.6:
        sys.exit(f"FAIL: {path} looks blank: {len(counts)} colours, the commonest covers {top:.0%}")
    return len(counts)


def check_shots(folder, names):
    """Every <name>.png of `names` in `folder` was written and is a real frame."""
    for name in names:
        path = f"{folder}/{name}.png"
        if not os.path.exists(path):
            sys.exit(f"FAIL: {name}.png was not written")
        _, _, pixels = read_png(path)
        print(f"{name}: {check_frame(path, pixels)} colours")


def main():
    frames = [(path,) + read_png(path) for path in sys.argv[1:]]
    counts = [check_frame(path, pixels) for path, _, _, pixels in frames]
    for (p1, w1, h1, a), (p2, w2, h2, b) in zip(frames, frames[1:]):
        if (w1, h1) != (w2, h2):
            sys.exit(f"FAIL: {p1} and {p2} differ in size")
        # The ball fills the middle of the frame: compare a box around the centre.
        changed = total = 0
        for y in range(int(h1 * 0.45), int(h1 * 0.55)):
            for x in range(int(w1 * 0.42), int(w1 * 0.58)):
                total += 1
                pa, pb = a[y * w1 + x], b[y * w1 + x]
                if sum(abs(pa[i] - pb[i]) for i in range(3)) > 60:
                    changed += 1
        if changed < total * 0.3:
            sys.exit(f"FAIL: the ball did not change between {p1} and {p2} ({changed} of {total} centre pixels)")
        print(f"{p1} -> {p2}: {changed}/{total} centre pixels changed")
    print(f"frames ok: {counts} distinct colours")


if __name__ == "__main__":
    main()
