#include "ui/screens/config_dlg_services.h"

#include <shlobj.h>

#include "base/com_ptr.h"
#include "base/files.h"
#include "base/scoped_handle.h"
#include "ui/screens/show_message.h"

namespace ui {
namespace {

// The picker's item list is the shell allocator's memory.
struct ItemListTraits {
  using pointer = PIDLIST_ABSOLUTE;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer list) noexcept { ::CoTaskMemFree(list); }
};
using UniqueItemList = base::UniqueHandle<ItemListTraits>;

std::optional<std::wstring> PickWithSystemPicker(HWND owner, const std::wstring& title) {
  // The picker of the new style is an OLE client (drag and drop, its edit controls).
  base::ScopedOleInitialize ole;
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_NEWDIALOGSTYLE;
  UniqueItemList picked(::SHBrowseForFolderW(&info));
  if (!picked) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  if (!::SHGetPathFromIDListW(picked.get(), path) || path[0] == L'\0') return std::nullopt;
  return std::wstring(path);
}

std::optional<ULONGLONG> SystemTotalBytes(wchar_t letter) {
  const std::wstring root = std::wstring(1, letter) + L":\\";
  ULARGE_INTEGER total{};
  if (!::GetDiskFreeSpaceExW(root.c_str(), nullptr, &total, nullptr)) return std::nullopt;
  return total.QuadPart;
}

// The Program Files folder of 32-bit programs: its own folder on 64-bit Windows.
std::wstring SystemDefaultFolder() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  BOOL wow64 = FALSE;
  // Looked up: the first releases of Windows XP do not have it.
  auto is_wow64 = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
  if (is_wow64) is_wow64(::GetCurrentProcess(), &wow64);
  wchar_t program_files[MAX_PATH] = {};
  const int folder = wow64 ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES;
  if (!::SHGetSpecialFolderPathW(nullptr, program_files, folder, FALSE)) return {};
  return base::JoinPath(program_files, L"Tovren\\Brightwall");
}

}  // namespace

ConfigDlgServices SystemConfigDlgServices() {
  ConfigDlgServices services;
  services.pick_folder = PickWithSystemPicker;
  services.drive = engine::SystemDriveProbe();
  services.total_bytes = SystemTotalBytes;
  services.default_folder = SystemDefaultFolder;
  services.show_message = [](HWND owner, const std::wstring& key) { ShowMessageKey(owner, key); };
  return services;
}

}  // namespace ui
