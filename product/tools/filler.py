"""Deterministic filler for the sample product: plug-in modules stamped from one small DLL,
already-compressed data and compressible text, so that the payload has the real product's
file count, size and mix."""
from __future__ import annotations

import hashlib
import random
from pathlib import Path

VERSION_PLACEHOLDER = "00000.00000.00000.00000"
NAME_PLACEHOLDER = "FILLER_NAME_PLACEHOLDER_0123456789ABCDEF"
FIXED_INFO_SIGNATURE = b"\xbd\x04\xef\xfe"

PE_FOLDERS = ["deepscan/engine", "safemon/plugins", "softmgr/modules", "ipc/ext", "filemon/rules"]
PE_PREFIXES = ["dse", "smp", "sfm", "ipx", "fmr"]
LANGUAGES = ["en", "zh-cn", "zh-tw", "ja", "ru", "tr", "es", "pt", "vi", "hi"]

# Bytes drawn through this table carry about 4 bits each, as code and tables do.
_CODE_LIKE = bytes((0 if i < 100 else (i * 7) % 23 + 1) for i in range(256))
_WORDS = None


def _rng(name: str) -> random.Random:
    return random.Random(int.from_bytes(hashlib.sha256(name.encode()).digest()[:8], "little"))


def _words() -> list[str]:
    global _WORDS
    if _WORDS is None:
        rng = random.Random(20240611)
        letters = "etaoinshrdlucmfwypvbgk"
        _WORDS = ["".join(rng.choice(letters) for _ in range(rng.randint(2, 9)))
                  for _ in range(600)]
    return _WORDS


def _text(rng: random.Random, size: int, line_format: str) -> bytes:
    words = _words()
    lines, total, n = [], 0, 0
    while total < size:
        line = line_format.format(n=n, words=" ".join(rng.choices(words, k=rng.randint(4, 14))))
        lines.append(line)
        total += len(line) + 2
        n += 1
    return ("\r\n".join(lines) + "\r\n").encode("utf-8")


def _put(data: bytes, placeholder: str, value: str) -> bytes:
    old = placeholder.encode("utf-16-le")
    if len(value) > len(placeholder):
        raise ValueError(f"{value!r} does not fit the version resource")
    new = value.encode("utf-16-le").ljust(len(old), b"\0")
    if old not in data:
        raise ValueError(f"placeholder {placeholder} missing from the filler template")
    return data.replace(old, new)


def stamp_module(template: bytes, name: str, version: tuple[int, int, int, int],
                 overlay: bytes) -> bytes:
    """A copy of `template` named `name` with `version`, followed by `overlay`."""
    at = template.find(FIXED_INFO_SIGNATURE)
    if at < 0:
        raise ValueError("filler template has no version resource")
    data = bytearray(template)
    ms = (version[0] << 16) | version[1]
    ls = (version[2] << 16) | version[3]
    for offset in (8, 16):  # file version, product version
        data[at + offset:at + offset + 4] = ms.to_bytes(4, "little")
        data[at + offset + 4:at + offset + 8] = ls.to_bytes(4, "little")
    out = _put(bytes(data), VERSION_PLACEHOLDER, ".".join(map(str, version)))
    return _put(out, NAME_PLACEHOLDER, name) + overlay


def plan(count: int, profile: str) -> list[tuple[str, str, int]]:
    """(relative path, kind, size) for `count` filler files."""
    if profile == "small":
        base = [("safemon/plugins/smp000.dll", "pe", 24_000),
                ("deepscan/engine/dse000.dll", "pe", 60_000),
                ("deepscan/vdb/sig00.vdb", "random", 200_000),
                ("help/topic000.htm", "text", 40_000),
                ("config/newui/themes/default/images/img000.png", "png", 12_000)]
        return base[:count]
    items: list[tuple[str, str, int]] = []
    vdb = 10
    for i in range(vdb):
        items.append((f"deepscan/vdb/sig{i:02d}.vdb", "random", 3_000_000 + i * 200_000))
    rest = count - vdb
    pe, png = rest * 475 // 1000, rest * 24 // 100
    text = rest - pe - png
    for i in range(pe):
        folder = i % len(PE_FOLDERS)
        size = 40_000 + _rng(f"pe{i}").randint(0, 220_000)
        items.append((f"{PE_FOLDERS[folder]}/{PE_PREFIXES[folder]}{i:03d}.dll", "pe", size))
    for i in range(png):
        items.append((f"config/newui/themes/default/images/img{i:03d}.png", "png",
                      4_000 + _rng(f"png{i}").randint(0, 52_000)))
    for i in range(text):
        size = 20_000 + _rng(f"text{i}").randint(0, 160_000)
        if i % 3 == 0:
            items.append((f"i18n/{LANGUAGES[i // 3 % len(LANGUAGES)]}/lang{i:03d}.lng", "text", size))
        elif i % 3 == 1:
            items.append((f"help/topic{i:03d}.htm", "text", size))
        else:
            items.append((f"config/rules/rule{i:03d}.xml", "xml", size))
    return items


def generate(root: Path, template: bytes, count: int, profile: str) -> None:
    for index, (relative, kind, size) in enumerate(plan(count, profile)):
        rng = _rng(relative)
        path = root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        if kind == "pe":
            version = (1, 0, index // 100 + 1, 1000 + rng.randint(0, 8999))
            overlay = rng.randbytes(max(0, size - len(template))).translate(_CODE_LIKE)
            data = stamp_module(template, path.name, version, overlay)
        elif kind == "random":
            data = rng.randbytes(size)
        elif kind == "png":
            data = b"\x89PNG\r\n\x1a\n" + rng.randbytes(size - 8)
        elif kind == "xml":
            data = b'<?xml version="1.0" encoding="utf-8"?>\r\n<rules>\r\n' + _text(
                rng, size, '  <rule id="{n}" text="{words}"/>') + b"</rules>\r\n"
        else:
            data = _text(rng, size, "{n}={words}")
        path.write_bytes(data)
