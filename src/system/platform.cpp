#include "system/platform.h"

#include <shlobj.h>

#include <cstring>
#include <string>

#include "base/registry.h"
#include "system/file_version.h"

namespace system_info {
namespace {

using GetNativeSystemInfoFn = void(WINAPI*)(SYSTEM_INFO*);
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using IsOsFn = BOOL(WINAPI*)(DWORD);

constexpr DWORD kOsWow6432 = 30;
// IsOS is exported by name only from Vista on; XP's shlwapi has it as ordinal 437.
constexpr WORD kIsOsOrdinal = 437;

// The flag matters only when GetNativeSystemInfo is missing: true falls back to GetSystemInfo,
// which shows a 32-bit process under WOW64 an x86 processor, and false answers "not 64-bit" at
// once. ARM64 also gives false, since only AMD64 and IA64 count.
bool NativeArchitectureIs64Bit(bool fall_back_to_system_info) {
  SYSTEM_INFO info{};
  auto native = reinterpret_cast<GetNativeSystemInfoFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo")));
  if (native) {
    native(&info);
  } else if (fall_back_to_system_info) {
    ::GetSystemInfo(&info);
  } else {
    return false;
  }
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
         info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
}

bool VersionIs(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW info;
  return ReadVersionEx(&info) && info.dwMajorVersion == major && info.dwMinorVersion == minor;
}

bool CallRtlGetVersion(RtlGetVersionFn fn, OSVERSIONINFOEXW* info) {
  ZeroMemory(info, sizeof(*info));
  info->dwOSVersionInfoSize = sizeof(*info);
  // An NTSTATUS of zero or above means success. A null entry point gives false and leaves the
  // structure zeroed.
  return fn && fn(info) >= 0;
}

RtlGetVersionFn SystemFolderRtlGetVersion() {
  // The lookup runs once and a null result is kept too, so a failure is not retried in this
  // process.
  static const RtlGetVersionFn cached = []() -> RtlGetVersionFn {
    wchar_t folder[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_SYSTEM, FALSE)) return nullptr;
    std::wstring path = std::wstring(folder) + L"\\ntdll.dll";
    // ntdll stays mapped for the life of every process, so the reference is never dropped.
    HMODULE module = ::LoadLibraryW(path.c_str());
    if (!module) return nullptr;
    return reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(::GetProcAddress(module, "RtlGetVersion")));
  }();
  return cached;
}

bool CsdVersionAtLeastSp2() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
               KEY_QUERY_VALUE, base::RegView::kDefault) != ERROR_SUCCESS)
    return false;
  base::RegValue text;
  if (key.ReadValue(L"CSDVersion", &text, 260 * sizeof(wchar_t)) != ERROR_SUCCESS) return false;
  return _wcsicmp(text.text().c_str(), L"Service Pack 2") >= 0;
}

}  // namespace

bool ReadVersionEx(OSVERSIONINFOEXW* info) {
  ZeroMemory(info, sizeof(*info));
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
  if (::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info))) return true;
  // The short form fills neither the service pack numbers nor the product type. Clearing again
  // leaves them zero, so IsWindowsXpX64, which needs a workstation type, answers false on this
  // path.
  ZeroMemory(info, sizeof(*info));
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  return ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info)) != FALSE;
}

bool ReadRtlVersionLoaded(OSVERSIONINFOEXW* info) {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return false;
  auto fn = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
  return CallRtlGetVersion(fn, info);
}

bool ReadRtlVersionSystem(OSVERSIONINFOEXW* info) {
  return CallRtlGetVersion(SystemFolderRtlGetVersion(), info);
}

bool IsWindowsXp() { return VersionIs(5, 1); }
bool IsWindows2003() { return VersionIs(5, 2); }
bool IsWindowsVista() { return VersionIs(6, 0); }
bool IsWindows7() { return VersionIs(6, 1); }
bool IsWindows8() { return VersionIs(6, 2); }

bool IsVistaOrLater() {
  OSVERSIONINFOEXW info;
  return ReadVersionEx(&info) && info.dwMajorVersion > 5;
}

bool IsMajorAbove5MinorAbove1() {
  OSVERSIONINFOEXW info;
  return ReadVersionEx(&info) && info.dwMajorVersion > 5 && info.dwMinorVersion > 1;
}

bool IsWindows8Rtl() {
  OSVERSIONINFOEXW info;
  return ReadRtlVersionLoaded(&info) && info.dwMajorVersion == 6 && info.dwMinorVersion == 2;
}

bool IsWindows81Rtl() {
  OSVERSIONINFOEXW info;
  return ReadRtlVersionSystem(&info) && info.dwMajorVersion == 6 && info.dwMinorVersion == 3;
}

bool IsWindows10Rtl() {
  OSVERSIONINFOEXW info;
  if (!ReadRtlVersionSystem(&info)) return false;
  return (info.dwMajorVersion == 10 && info.dwMinorVersion == 0) ||
         (info.dwMajorVersion == 6 && info.dwMinorVersion == 4);
}

bool IsWindows10OrLaterRtl() {
  OSVERSIONINFOEXW info;
  if (!ReadRtlVersionSystem(&info)) return false;
  // 10.0 passes by the first test and 6.4 by the second; 6.3 passes neither.
  return info.dwMajorVersion > 9 || (info.dwMajorVersion > 5 && info.dwMinorVersion > 3);
}

bool IsXpOrLater() {
  DWORD version = ::GetVersion();
  // The low word holds the major version in its low byte and the minor in its high byte: 0x0105 is
  // 5.1.
  DWORD major = LOBYTE(LOWORD(version));
  DWORD minor = HIBYTE(LOWORD(version));
  return major > 5 || (major == 5 && minor != 0);
}

bool IsXpSp2OrLater() {
  OSVERSIONINFOEXW info;
  // Vista and later leave here with false, so callers that want them must ask other predicates as
  // well, as IsComponentPlatform does.
  if (!ReadVersionEx(&info) || info.dwMajorVersion != 5 || info.dwMinorVersion == 0) return false;
  return CsdVersionAtLeastSp2();
}

bool IsWindows7OrLaterKernel() {
  OSVERSIONINFOEXW info;
  // An answer from GetVersionExW is final, even a negative one; the file version below serves only
  // when both of its forms fail.
  if (ReadVersionEx(&info)) return info.dwMajorVersion == 6 && info.dwMinorVersion != 0;
  wchar_t folder[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_SYSTEM, FALSE)) return false;
  DWORD ms = 0, ls = 0;
  if (!GetFileVersion(std::wstring(folder) + L"\\kernel32.dll", &ms, &ls)) return false;
  // The high word is the major version and the low word the minor, so 0x00060001 reads as 6.1.
  return HIWORD(ms) == 6 && LOWORD(ms) != 0;
}

bool Is64BitWindows() {
  static const bool cached = [] {
    OSVERSIONINFOEXW info;
    return ReadVersionEx(&info) && NativeArchitectureIs64Bit(false);
  }();
  return cached;
}

bool Is64BitWindowsNow() { return NativeArchitectureIs64Bit(true); }

bool IsWow64Process() {
  static const bool flag = [] {
    HMODULE shlwapi = ::LoadLibraryW(L"shlwapi.dll");
    if (!shlwapi) return false;
    auto is_os = reinterpret_cast<IsOsFn>(reinterpret_cast<void*>(
        ::GetProcAddress(shlwapi, MAKEINTRESOURCEA(kIsOsOrdinal))));
    // A missing library or export gives false, which is then kept like a real answer.
    return is_os && is_os(kOsWow6432) != FALSE;
  }();
  return flag;
}

bool IsWindows7x64() { return VersionIs(6, 1) && Is64BitWindowsNow(); }

bool IsWindows8x64Rtl() {
  OSVERSIONINFOEXW info;
  // The minor test shuts out 10.0, which is why IsComponentPlatform asks IsWindows10OrLaterRtl
  // separately.
  return ReadRtlVersionLoaded(&info) && info.dwMajorVersion > 5 && info.dwMinorVersion > 1 &&
         Is64BitWindowsNow();
}

bool IsKernelSupported() {
  DWORD ms = 0, ls = 0;
  if (!GetFileVersion(L"kernel32.dll", &ms, &ls)) return false;
  // Major and minor compare as one number: 0x0005FFFF is the top of 5.x and 0x00060000 is 6.0, so
  // 6.1 (0x00060001) is the first to pass.
  if (Is64BitWindows()) return ms > 0x0005FFFF && ms != 0x00060000;
  return ms != 0x00050002;
}

bool IsComponentPlatform() {
  bool is64 = Is64BitWindows();
  // This gate concerns 64-bit systems only; 32-bit ones pass it and are judged by version below.
  // Vista 6.0 thus passes on 32-bit but stops here on 64-bit.
  bool platform = !is64 || IsWindows7x64() || IsWindows8x64Rtl() || (is64 && IsWindows10OrLaterRtl());
  if (!platform) return false;
  return IsXpSp2OrLater() || IsWindows7OrLaterKernel() || IsWindowsVista() || IsWindows8() ||
         IsWindows10OrLaterRtl();
}

bool IsWindowsXpX64() {
  OSVERSIONINFOEXW info;
  // Windows Server 2003 is 5.2 as well, so only the product type tells the two apart.
  return Is64BitWindows() && ReadVersionEx(&info) && info.dwMajorVersion == 5 &&
         info.dwMinorVersion == 2 && info.wProductType == VER_NT_WORKSTATION;
}

}  // namespace system_info
