#include "base/system_library.h"

namespace base {
namespace {

bool& SearchRestricted() {
  static bool restricted = false;
  return restricted;
}

// True when the process's activation context sends `name` to the side-by-side store (the
// manifest names the assembly). The loader then takes that copy before any folder, so the
// name alone is safe even where the search could not be narrowed (Windows XP).
bool RedirectedSideBySide(const wchar_t* name) {
  ACTCTX_SECTION_KEYED_DATA data{};
  data.cbSize = sizeof(data);
  return ::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name,
                                    &data) != FALSE;
}

}  // namespace

HMODULE SystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  // A library already loaded under this path only gains a reference; the process keeps it.
  if (HMODULE module = ::LoadLibraryW(path.c_str())) return module;
  // A library that lives only in the side-by-side store (GDI+ on Windows XP and 7) is found
  // by name, which is safe once the search no longer reaches the installer's folder or the
  // name is redirected to the store.
  return SearchRestricted() || RedirectedSideBySide(name) ? ::LoadLibraryW(name) : nullptr;
}

bool RestrictLibrarySearch() {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  if (set_default && set_default(kSearchSystem32)) {
    SearchRestricted() = true;
    return true;
  }
  using SetDllDirectoryFn = BOOL(WINAPI*)(LPCWSTR);
  auto set_directory = reinterpret_cast<SetDllDirectoryFn>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDllDirectoryW")));
  if (set_directory) set_directory(L"");
  return false;
}

}  // namespace base
