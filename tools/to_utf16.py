#!/usr/bin/env python3
"""Converts a UTF-8 text resource source into UTF-16LE with a byte-order mark."""
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: to_utf16.py INPUT.utf8 OUTPUT.utf16", file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        text = f.read().decode("utf-8")
    if text.startswith("\ufeff"):
        text = text[1:]
    with open(sys.argv[2], "wb") as f:
        f.write("\ufeff".encode("utf-16-le") + text.encode("utf-16-le"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
