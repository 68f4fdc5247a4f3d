// Windows version and 64-bit predicates. Each answers one exact question and asks
// Windows afresh, except where a cache is stated. A failed source call answers false.
#pragma once

#include <windows.h>

namespace system_info {

// GetVersionExW: extended structure first, the short form when that fails.
bool ReadVersionEx(OSVERSIONINFOEXW* info);
// RtlGetVersion of the ntdll.dll already loaded in this process.
bool ReadRtlVersionLoaded(OSVERSIONINFOEXW* info);
// RtlGetVersion of the system folder's ntdll.dll; the entry point is cached.
bool ReadRtlVersionSystem(OSVERSIONINFOEXW* info);

// GetVersionExW answers.
bool IsWindowsXp();                // 5.1
bool IsWindows2003();              // 5.2
bool IsVistaOrLater();             // major above 5
bool IsWindowsVista();             // 6.0
bool IsWindows7();                 // 6.1
bool IsWindows8();                 // 6.2
bool IsMajorAbove5MinorAbove1();   // 6.2 and 6.3, not 10.0

// RtlGetVersion answers.
bool IsWindows8Rtl();              // 6.2 (loaded ntdll)
bool IsWindows81Rtl();             // 6.3
bool IsWindows10Rtl();             // 10.0 or 6.4
bool IsWindows10OrLaterRtl();      // major above 9, or major above 5 with minor above 3

// GetVersion: major above 5, or 5 with a non-zero minor.
bool IsXpOrLater();
// 5.x with a non-zero minor and a "CSDVersion" not below "Service Pack 2".
bool IsXpSp2OrLater();
// 6.x with a non-zero minor, from GetVersionExW or else kernel32.dll's file version.
bool IsWindows7OrLaterKernel();

// Native architecture AMD64 or IA64; computed once per process.
bool Is64BitWindows();
// The same test without the cache.
bool Is64BitWindowsNow();
// IsOS(OS_WOW6432), read once into the process-wide WOW64 flag.
bool IsWow64Process();

bool IsWindows7x64();              // GetVersionExW 6.1 on 64-bit Windows
bool IsWindows8x64Rtl();           // RtlGetVersion major above 5 and minor above 1, 64-bit
// kernel32.dll's file version: Windows 7 or later on 64-bit, anything but 5.2 on 32-bit.
bool IsKernelSupported();
// Whether the product's sandbox components can be set up on this system.
bool IsComponentPlatform();

// Windows XP x64: version 5.2, workstation product type, on 64-bit Windows.
bool IsWindowsXpX64();

}  // namespace system_info
