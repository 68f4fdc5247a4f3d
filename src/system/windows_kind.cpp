#include "system/windows_kind.h"

#include <shlobj.h>

#include <algorithm>
#include <string>

#include "base/registry.h"
#include "base/strings.h"
#include "system/file_version.h"
#include "system/platform.h"

namespace system_info {
namespace {

WORD NativeArchitecture() {
  using GetNativeSystemInfoFn = void(WINAPI*)(SYSTEM_INFO*);
  SYSTEM_INFO info{};
  // Looked up at run time, with GetSystemInfo as the fallback where the export is missing. In a
  // 32-bit process on 64-bit Windows, GetSystemInfo would report the emulated x86 processor.
  auto native = reinterpret_cast<GetNativeSystemInfoFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo")));
  if (native) {
    native(&info);
  } else {
    ::GetSystemInfo(&info);
  }
  return info.wProcessorArchitecture;
}

DWORD ServicePackFromCsdVersion() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                KEY_QUERY_VALUE, base::RegView::kDefault) != ERROR_SUCCESS)
    return 0;
  std::wstring text = key.ReadString(L"CSDVersion").value_or(L"");
  const std::wstring prefix = L"Service Pack ";
  if (text.size() < prefix.size() || !base::EqualsNoCase(text.substr(0, prefix.size()), prefix))
    return 0;
  return static_cast<DWORD>(std::max(0, base::ParseDecimal(text.substr(prefix.size()))));
}

}  // namespace

OsKind ClassifyVersion(DWORD major, DWORD minor, BYTE product_type, WORD architecture,
                       WORD suite_mask) {
  if (suite_mask & VER_SUITE_EMBEDDEDNT) return kOsUnknown;
  const bool workstation = product_type == VER_NT_WORKSTATION;
  const bool server = product_type == VER_NT_SERVER || product_type == VER_NT_DOMAIN_CONTROLLER;
  // Major and minor form one number: 6.1 becomes 61 and 10.0 becomes 100.
  switch (major * 10 + minor) {
    case 50: return kOsWindows2000;
    case 51: return kOsWindowsXp;
    // Version 5.2 is shared by Windows Server 2003 and the x64 edition of Windows XP; only an
    // AMD64 workstation is taken as XP.
    case 52:
      return workstation && architecture == PROCESSOR_ARCHITECTURE_AMD64 ? kOsWindowsXp
                                                                         : kOsWindows2003;
    case 60: return server ? kOsWindows2008 : kOsWindowsVista;
    case 61: return server ? kOsWindows2008R2 : kOsWindows7;
    // From 6.2 on, servers have no kind of their own and are reported as unknown.
    case 62: return workstation ? kOsWindows8 : kOsUnknown;
    case 63: return workstation ? kOsWindows81 : kOsUnknown;
    case 64:
    case 100: return workstation ? kOsWindows10 : kOsUnknown;
    default: return kOsUnknown;
  }
}

OsKind ClassifyWindows(DWORD* major, DWORD* minor, DWORD* service_pack) {
  OSVERSIONINFOEXW info;
  // When neither source answers, the three outputs are left untouched.
  if (!ReadRtlVersionLoaded(&info) && !ReadVersionEx(&info)) return kOsUnknown;
  *major = info.dwMajorVersion;
  *minor = info.dwMinorVersion;
  *service_pack = info.wServicePackMajor;

  wchar_t folder[MAX_PATH] = {};
  DWORD ms = 0, ls = 0;
  // The reported version can be lower than the real one. If it says 6.2 (62) and the kernel file
  // says 10.0 (100), the file wins. The service pack is then read from the registry, as the
  // reported one belongs to the older version. If the folder or the file version can't be read,
  // the reported values stand.
  if (::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_SYSTEM, FALSE) &&
      GetFileVersion(std::wstring(folder) + L"\\ntoskrnl.exe", &ms, &ls) &&
      static_cast<DWORD>(HIWORD(ms)) * 10 + LOWORD(ms) > *major * 10 + *minor) {
    *major = HIWORD(ms);
    *minor = LOWORD(ms);
    *service_pack = ServicePackFromCsdVersion();
  }
  return ClassifyVersion(*major, *minor, info.wProductType, NativeArchitecture(), info.wSuiteMask);
}

// Also true for the x64 workstation edition with version 5.2; a version that can't be read gives
// false.
bool IsWindowsXpKind() {
  DWORD major = 0, minor = 0, service_pack = 0;
  return ClassifyWindows(&major, &minor, &service_pack) == kOsWindowsXp;
}

}  // namespace system_info
