#!/usr/bin/env python3
"""Writes the images of the frame and shadow tests: a translucent shadow whose alpha is a
formula of the distance to the nearest border (mirrored in shadow_test.cpp), and a
four-frame close button with one grey per frame."""
import struct
import sys
import zlib
from pathlib import Path

SHADOW_W, SHADOW_H = 210, 143
SHADOW_GREY = 0x40


def shadow_alpha(distance):
    """Alpha at `distance` pixels from the nearest border: a ramp that levels off at 120
    where the fixed corners (30 pixels) end."""
    return min(4 * distance, 120)


def png(path, width, height, rgba):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(rgba(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                     chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)

    def shadow(x, y):
        d = min(x, SHADOW_W - 1 - x, y, SHADOW_H - 1 - y)
        return (SHADOW_GREY, SHADOW_GREY, SHADOW_GREY, shadow_alpha(d))

    png(out / "shadow.png", SHADOW_W, SHADOW_H, shadow)

    def close(x, _y):
        grey = 0x30 + 0x30 * (x // 22)
        return (grey, grey, grey, 255)

    png(out / "close.png", 88, 22, close)


if __name__ == "__main__":
    main()
