"""PNG reading and icon writing for the skin's render step (standard library only).

Reads the 8-bit, non-interlaced RGB and RGBA files that rsvg-convert writes, and builds
.ico files whose small sizes are 32-bit DIBs (the only kind Windows XP reads) and whose
256-pixel size is stored as PNG.
"""

import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(Exception):
    pass


def _chunks(data):
    if data[:8] != PNG_SIGNATURE:
        raise PngError("not a PNG file")
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def png_header(data):
    """(width, height, bit depth, colour type) of a PNG file's bytes."""
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            return width, height, depth, colour
    raise PngError("no IHDR chunk")


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


class Image:
    """Straight (not premultiplied) RGBA pixels, rows top to bottom."""

    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows  # list of bytes, 4 per pixel

    def pixel(self, x, y):
        i = 4 * x
        return tuple(self.rows[y][i:i + 4])

    def column(self, x, y0, y1):
        return [self.pixel(x, y) for y in range(y0, y1)]

    def row(self, y, x0, x1):
        return [self.pixel(x, y) for x in range(x0, x1)]


def decode_png(data):
    width, height, depth, colour = png_header(data)
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None:
        raise PngError(f"unsupported PNG form (bit depth {depth}, colour type {colour})")
    idat = b"".join(body for kind, body in _chunks(data) if kind == b"IDAT")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    prev = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = prev[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                corner = prev[i - channels] if i >= channels else 0
                line[i] = (line[i] + _paeth(left, up, corner)) & 0xFF
            elif kind != 0:
                raise PngError(f"bad filter type {kind}")
        prev = line
        if channels == 3:
            rgba = bytearray()
            for i in range(0, stride, 3):
                rgba += line[i:i + 3] + b"\xff"
            rows.append(bytes(rgba))
        else:
            rows.append(bytes(line))
    return Image(width, height, rows)


def join_frames(frames):
    """Images of one size side by side, left to right, as one image."""
    height = frames[0].height
    if any(f.height != height for f in frames):
        raise PngError("frames of different heights")
    rows = [b"".join(f.rows[y] for f in frames) for y in range(height)]
    return Image(sum(f.width for f in frames), height, rows)


def encode_png(image):
    """An 8-bit RGBA PNG of the image (no filtering; optipng recompresses it)."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in image.rows)
    return (PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def _dib_entry(image):
    """A 32-bit icon image: BITMAPINFOHEADER, BGRA rows bottom-up, then the AND mask."""
    w, h = image.width, image.height
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for y in reversed(range(h)):
        row = image.rows[y]
        for x in range(w):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in reversed(range(h)):
        line = bytearray(mask_stride)
        for x in range(w):
            if image.rows[y][4 * x + 3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def build_ico(entries):
    """entries: list of (size, png bytes). Sizes of 256 are kept as PNG, smaller ones as DIBs."""
    blobs = []
    for size, png in entries:
        blobs.append((size, png if size >= 256 else _dib_entry(decode_png(png))))
    out = bytearray(struct.pack("<HHH", 0, 1, len(blobs)))
    offset = 6 + 16 * len(blobs)
    for size, blob in blobs:
        side = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for _, blob in blobs:
        out += blob
    return bytes(out)
