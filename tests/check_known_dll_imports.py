#!/usr/bin/env python3
"""Checks that a program's import table names only DLLs that Windows always takes from
System32 (the KnownDLLs of every Windows from XP on, and ntdll), so that no library planted
next to the program is loaded before its entry point can restrict the search path. Every
other system library is loaded at run time by its System32 path."""
import re
import subprocess
import sys

# KnownDLLs on XP and on every later Windows (kernel32 and ntdll are always mapped).
ALWAYS_FROM_SYSTEM32 = {
    "kernel32.dll", "ntdll.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
    "ole32.dll", "oleaut32.dll", "shlwapi.dll", "comdlg32.dll", "msvcrt.dll", "rpcrt4.dll",
    "imagehlp.dll", "wldap32.dll",
}


def imported_dlls(path: str) -> list[str]:
    out = subprocess.run(["i686-w64-mingw32-objdump", "-p", path], check=True,
                         capture_output=True, text=True).stdout
    return [m.group(1).lower() for m in re.finditer(r"^\s*DLL Name: (\S+)", out, re.M)]


def main() -> int:
    path = sys.argv[1]
    dlls = imported_dlls(path)
    problems = [dll for dll in dlls if dll not in ALWAYS_FROM_SYSTEM32]
    for dll in problems:
        print(f"{path}: imports {dll}, which Windows may load from the program's folder")
    if not dlls:
        print(f"{path}: no import table found")
        return 1
    if not problems:
        print(f"{path}: imports only libraries Windows takes from System32: {', '.join(dlls)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
