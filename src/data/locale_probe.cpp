/*
 * Answers the questions of a LocaleProbe with live Windows calls and caches nothing, so two calls
 * may give different answers. SystemLocaleProbe() binds the functions above it; the font question
 * enumerates faces on the screen DC, the keyboard question cuts layout handles down to language
 * ids, and the kernel version falls back on the system version when ntdll gives none.
 */
#include "data/locale_probe.h"

#include <cwchar>

#include "system/platform.h"

namespace data {
namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);

// The screen DC is released on every path; the enumeration needs nothing else.
class ScreenDc {
 public:
  ScreenDc() : dc_(::GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_) ::ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Returning 1 continues the enumeration and 0 ends it, so the first family not named System
// settles the answer. `found` carries the address of FontInstalled's bool.
int CALLBACK NoteFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
  // GDI maps an unknown face to its stock "System" family; that answer means "absent".
  if (std::wcscmp(font->lfFaceName, L"System") == 0) return 1;
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FontInstalled(const std::wstring& face) {
  LOGFONTW description{};
  // The name and its null must fit into LF_FACESIZE characters. copy() writes no null; the zeroed
  // structure supplies it.
  if (face.size() >= LF_FACESIZE) return false;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfPitchAndFamily = 0;
  face.copy(description.lfFaceName, face.size());
  ScreenDc screen;
  if (!screen.get()) return false;
  bool found = false;
  ::EnumFontFamiliesExW(screen.get(), &description, NoteFamily, reinterpret_cast<LPARAM>(&found),
                        0);
  return found;
}

std::vector<LANGID> KeyboardLayouts() {
  int count = ::GetKeyboardLayoutList(0, nullptr);
  if (count <= 0) return {};
  std::vector<HKL> layouts(static_cast<size_t>(count));
  // The second call returns how many handles it really stored, and the loop relies on that number,
  // not on the first one.
  count = ::GetKeyboardLayoutList(count, layouts.data());
  std::vector<LANGID> ids;
  for (int i = 0; i < count; ++i) {
    // The low word of a layout handle is its language id: 0x04070409 gives 0x0409. Layouts sharing
    // a language give duplicates.
    ids.push_back(
        static_cast<LANGID>(reinterpret_cast<ULONG_PTR>(layouts[static_cast<size_t>(i)]) & 0xFFFF));
  }
  return ids;
}

OsVersion SystemVersion() {
  OSVERSIONINFOEXW info;
  if (!system_info::ReadVersionEx(&info)) return {};
  return {info.dwMajorVersion, info.dwMinorVersion};
}

OsVersion KernelVersion() {
  // The compatibility layer lies to GetVersionEx about Windows 10; ntdll does not.
  auto rtl_get_version = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  if (!rtl_get_version) return SystemVersion();
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  // An NTSTATUS below zero means failure.
  if (rtl_get_version(&info) < 0) return SystemVersion();
  return {info.dwMajorVersion, info.dwMinorVersion};
}

}  // namespace

LocaleProbe SystemLocaleProbe() {
  LocaleProbe probe;
  probe.ui_language = [] { return ::GetUserDefaultUILanguage(); };
  probe.nation = [] { return ::GetUserGeoID(GEOCLASS_NATION); };
  probe.ansi_code_page = [] { return ::GetACP(); };
  probe.keyboard_layouts = KeyboardLayouts;
  probe.font_installed = FontInstalled;
  probe.system_version = SystemVersion;
  probe.kernel_version = KernelVersion;
  return probe;
}

}  // namespace data
