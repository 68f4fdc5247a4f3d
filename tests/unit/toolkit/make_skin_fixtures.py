#!/usr/bin/env python3
"""Writes the images of the toolkit's drawing tests: PNGs and a BMP whose every pixel tells
where it came from (column, row, frame), so that a test can see which source pixel landed
where after slicing and stretching. The pixel formulas are mirrored in skin_fixtures.h."""
import struct
import sys
import zlib
from pathlib import Path


def png(path, width, height, pixel, alpha):
    """pixel(x, y) -> (r, g, b); alpha: RGBA (colour type 6, opaque) instead of RGB (2)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows.extend(pixel(x, y))
            if alpha:
                rows.append(255)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                     chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))


def bmp32(path, pixels):
    """One row of (b, g, r, a) pixels as a 32-bit BI_RGB bitmap."""
    data = b"".join(bytes(p) for p in pixels)
    info = struct.pack("<IiiHHIIiiII", 40, len(pixels), 1, 1, 32, 0, len(data), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    path.write_bytes(struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + data)


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    # Four 206 x 36 frames side by side, without an alpha channel.
    png(out / "install_button.png", 824, 36,
        lambda x, y: (x % 206, 40 + 50 * (x // 206), 7 * y), alpha=False)
    # 5 x 434, every row distinct, with an (opaque) alpha channel.
    png(out / "background.png", 5, 434,
        lambda x, y: (y & 0xFF, 100 * (y >> 8) + 20 * x, 200), alpha=True)
    # 100 x 50.
    png(out / "panel.png", 100, 50, lambda x, y: (2 * x, 5 * y, 77), alpha=False)
    # Half-transparent, then fully transparent.
    bmp32(out / "translucent.bmp", [(200, 100, 50, 128), (255, 255, 255, 0)])


if __name__ == "__main__":
    main()
