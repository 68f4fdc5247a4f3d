#!/usr/bin/env python3
"""Checks that a PE file can be loaded by Windows XP: PE32 GUI, subsystem 5.01, and
imports only from system DLLs, none of them a function that XP's system DLLs lack."""
import re
import subprocess
import sys

SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "shlwapi.dll",
    "ole32.dll", "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "msvcrt.dll", "psapi.dll",
    "version.dll", "crypt32.dll", "ws2_32.dll", "urlmon.dll", "wininet.dll", "msimg32.dll",
    "uxtheme.dll", "iphlpapi.dll", "setupapi.dll", "wintrust.dll", "netapi32.dll", "userenv.dll",
    "rpcrt4.dll", "imm32.dll", "winmm.dll", "secur32.dll",
}

# Functions of those DLLs that Windows XP SP3 does not export.
NEWER_THAN_XP = {
    "GetTickCount64", "InitializeSRWLock", "AcquireSRWLockExclusive", "AcquireSRWLockShared",
    "ReleaseSRWLockExclusive", "ReleaseSRWLockShared", "TryAcquireSRWLockExclusive",
    "InitializeConditionVariable", "SleepConditionVariableCS", "SleepConditionVariableSRW",
    "WakeConditionVariable", "WakeAllConditionVariable", "InitOnceExecuteOnce",
    "InitOnceBeginInitialize", "InitOnceComplete", "CreateEventExW", "CreateMutexExW",
    "CreateSemaphoreExW", "InitializeCriticalSectionEx", "GetFileInformationByHandleEx",
    "SetFileInformationByHandle", "CancelIoEx", "CreateSymbolicLinkW", "GetFinalPathNameByHandleW",
    "FlsAlloc", "FlsFree", "FlsGetValue", "FlsSetValue", "GetSystemTimePreciseAsFileTime",
    "QueryFullProcessImageNameW", "RegDeleteKeyExW", "RegGetValueW", "RegDeleteTreeW",
    "RegSetKeyValueW", "GetLocaleInfoEx", "LCMapStringEx", "CompareStringEx",
    "CompareStringOrdinal", "GetUserDefaultLocaleName", "ShutdownBlockReasonCreate",
    "ShutdownBlockReasonDestroy", "SHGetKnownFolderPath", "SHCreateItemFromParsingName",
    "WerRegisterRuntimeExceptionModule", "GetErrorMode", "SetThreadErrorMode",
    "Wow64DisableWow64FsRedirection", "Wow64RevertWow64FsRedirection", "ChangeWindowMessageFilter",
    "ChangeWindowMessageFilterEx", "GetThreadId", "InterlockedCompareExchange64",
}


def main() -> int:
    path = sys.argv[1]
    out = subprocess.run(["i686-w64-mingw32-objdump", "-p", path], check=True,
                         capture_output=True, text=True).stdout
    problems = []
    if "file format pei-i386" not in subprocess.run(
            ["i686-w64-mingw32-objdump", "-f", path], capture_output=True, text=True).stdout:
        problems.append("not a PE32 (i386) file")
    m = re.search(r"MajorSubsystemVersion\s+(\d+)\s+MinorSubsystemVersion\s+(\d+)", out, re.S)
    if not m or (int(m.group(1)), int(m.group(2))) != (5, 1):
        problems.append(f"subsystem version is not 5.01: {m.groups() if m else None}")
    if len(sys.argv) > 2 and sys.argv[2] == "gui" and not re.search(r"Subsystem\s+00000002", out):
        problems.append("not a GUI subsystem program")

    dll = None
    for line in out.splitlines():
        if m := re.match(r"\s*DLL Name: (\S+)", line):
            dll = m.group(1).lower()
            if dll not in SYSTEM_DLLS:
                problems.append(f"imports a non-system DLL: {dll}")
        elif dll and (m := re.match(r"\s+[0-9a-f]+\s+\d+\s+(\w+)", line)):
            if m.group(1) in NEWER_THAN_XP:
                problems.append(f"imports {dll}!{m.group(1)}, which Windows XP lacks")
    for p in problems:
        print(f"{path}: {p}")
    if not problems:
        print(f"{path}: loadable by Windows XP")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
