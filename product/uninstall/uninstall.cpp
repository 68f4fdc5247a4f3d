// The product's uninstaller. It stops and removes the product's services, takes back what
// the installer registered, and leaves the removal of the folder, whose files are in use,
// to a batch file that runs once at the next start of Windows.
#include <windows.h>

#include <string>

#include "base/md5.h"
#include "base/scoped_handle.h"
#include "common/module_path.h"

namespace {

constexpr wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr wchar_t kAppPaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// Stops the service if it is running, then deletes it. A service that is missing or cannot be
// opened is passed over, so the caller can go on with its other steps.
void RemoveService(const wchar_t* name) {
  base::UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return;
  base::UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), name, DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS));
  if (!service) return;
  SERVICE_STATUS status{};
  if (::ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
    // Waits at most ten times half a second, five seconds in all, then goes on regardless:
    // DeleteService only marks a service that still runs, and Windows drops it once it has stopped
    // and its handles are closed.
    for (int i = 0; i < 10 && ::QueryServiceStatus(service.get(), &status) &&
                    status.dwCurrentState != SERVICE_STOPPED;
         ++i)
      ::Sleep(500);
  }
  ::DeleteService(service.get());
}

void DeleteKey(const std::wstring& name, REGSAM view) {
  using DeleteKeyExFn = LONG(WINAPI*)(HKEY, const wchar_t*, REGSAM, DWORD);
  // The view-aware call is newer than Windows XP, where the 32-bit view is the only one.
  auto delete_ex = reinterpret_cast<DeleteKeyExFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"advapi32.dll"), "RegDeleteKeyExW")));
  // Both calls delete only a key that has no subkeys. Their result is not used, so a key that is
  // already gone changes nothing.
  if (delete_ex)
    delete_ex(HKEY_LOCAL_MACHINE, name.c_str(), view, 0);
  else
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, name.c_str());
}

// Removes one value and leaves its key in place; a missing key or value is passed over.
void DeleteValue(const wchar_t* key_name, const wchar_t* value) {
  base::UniqueRegKey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_name, 0, KEY_SET_VALUE, key.put()) == ERROR_SUCCESS)
    ::RegDeleteValueW(key.get(), value);
}

bool IsWow64() {
  BOOL wow64 = FALSE;
  using IsWow64Fn = BOOL(WINAPI*)(HANDLE, BOOL*);
  // Looked up at run time so that the program still starts on a Windows without this function,
  // where the answer is then false.
  auto is_wow64 = reinterpret_cast<IsWow64Fn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
  return is_wow64 && is_wow64(::GetCurrentProcess(), &wow64) && wow64;
}

// The continuation is named after the folder, so that a new installation into the same
// folder can cancel it.
std::wstring ContinuationName(const std::wstring& folder) {
  base::Md5Digest digest{};
  // The hash covers the UTF-16 bytes of the path without the terminator, so another letter case or
  // a trailing backslash gives another name. Whoever cancels the continuation must spell the
  // folder in exactly the same way.
  base::ComputeMd5(folder.data(), folder.size() * sizeof(wchar_t), &digest);
  return L"Tovrensafeuninst_" + base::Md5Hex(digest);
}

void ScheduleFolderRemoval(const std::wstring& folder) {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring batch = std::wstring(temp) + L"removeTovren.bat";
  std::string text = "@echo off\r\nrd /s /q \"";
  // The command processor reads batch files in the OEM code page, so the path is converted from
  // UTF-16 before it goes into the text.
  char narrow[MAX_PATH * 3] = {};
  ::WideCharToMultiByte(CP_OEMCP, 0, folder.c_str(), -1, narrow, sizeof(narrow), nullptr, nullptr);
  text += narrow;
  // In a batch file %~f0 is its own full path, so the last line makes the file delete itself.
  text += "\"\r\ndel \"%~f0\"\r\n";
  base::UniqueFileHandle file(::CreateFileW(batch.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  // The RunOnce entry is made only after the batch file is written, so a failure here does not
  // leave an entry pointing at nothing.
  if (!file || !::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written,
                            nullptr))
    return;
  std::wstring command = L"cmd.exe /c \"" + batch + L"\"";
  base::UniqueRegKey key;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunOnce, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
    return;
  ::RegSetValueExW(key.get(), ContinuationName(folder).c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(command.c_str()),
                   static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  const std::wstring folder = product::ModuleFolder();
  RemoveService(L"NvActiveDefense");
  RemoveService(L"NvService");
  DeleteValue(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", L"NvSafeTray");
  for (const wchar_t* name : {L"NvSafeMain.exe", L"NvSafeTray.exe", L"Tovrensafe.exe"})
    DeleteKey(std::wstring(kAppPaths) + name, KEY_WOW64_32KEY);
  // Under WOW64 this entry is deleted from the 64-bit view, unlike the App Paths keys above, which
  // go from the 32-bit one. The view must match the one the entry was registered in.
  DeleteKey(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TovrenBrightwall",
            IsWow64() ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
  ScheduleFolderRemoval(folder);
  return 0;
}
