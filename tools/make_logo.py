#!/usr/bin/env python3
"""Draws the KestrelHue logo (bundle/KestrelHue-logo.png): a hue ring around a dark
disc with a kestrel in flight. Run once when the picture changes; the PNG is
committed so that the build needs no image tools.

Usage: tools/make_logo.py bundle/KestrelHue-logo.png
"""
import colorsys
import math
import struct
import sys
import zlib

SIZE = 128
SAMPLES = 4  # per axis, for smooth edges


def bird(x, y):
    """True inside a kestrel seen from below: swept wings, head and fanned tail."""
    u = abs(x)
    if u < 0.62:
        # The wing's centre line rises towards the tip and bends back; it thins outwards.
        centre = 0.02 + 0.55 * u - 0.55 * u * u
        half = 0.13 * (1.0 - u / 0.62) ** 0.6 + 0.012
        if abs(y - centre) < half:
            return True
    if x * x / 0.012 + (y - 0.16) ** 2 / 0.016 <= 1.0:  # head
        return True
    if -0.42 <= y <= 0.02 and u <= 0.07 + 0.22 * (0.02 - y):  # tail, widening downwards
        return True
    return False


def colour(x, y):
    """RGBA in 0..1 for a point in the -1..1 frame (y up)."""
    r = math.hypot(x, y)
    if r > 0.97:
        return (0.0, 0.0, 0.0, 0.0)
    if r > 0.78:
        hue = (math.atan2(y, x) / (2 * math.pi)) % 1.0
        red, green, blue = colorsys.hsv_to_rgb(hue, 0.75, 0.95)
        return (red, green, blue, 1.0)
    if bird(x, y):
        return (0.96, 0.93, 0.88, 1.0)
    shade = 0.10 + 0.06 * (1.0 - r)
    return (shade, shade * 1.05, shade * 1.25, 1.0)


def pixels():
    rows = []
    for py in range(SIZE):
        row = bytearray([0])  # filter type: none
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2
                    c = colour(x, y)
                    for i in range(3):
                        acc[i] += c[i] * c[3]
                    acc[3] += c[3]
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            rgb = [a / acc[3] if acc[3] > 0 else 0.0 for a in acc[:3]]
            row += bytes(int(round(max(0.0, min(1.0, v)) * 255)) for v in rgb + [alpha])
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels(), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bundle/KestrelHue-logo.png")
