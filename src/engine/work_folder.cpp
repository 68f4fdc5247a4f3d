#include "engine/work_folder.h"

#include <windows.h>

#include <ctime>

#include "base/strings.h"
#include "engine/folder_check.h"

namespace engine {
namespace {

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH];
  DWORD n = ::GetTempPathW(MAX_PATH, buffer);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring OnDriveRoot(wchar_t drive, const std::wstring& name) {
  return std::wstring(1, drive) + L":\\" + name;
}

}  // namespace

std::wstring WorkFolderName() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  wchar_t stamp[32];
  std::wcsftime(stamp, 32, L"%Y%m%d%H%M%S", &local);
  return base::Format(L"Tovren_install_%s_%d", stamp, static_cast<int>(::GetTickCount()));
}

WorkFolder ChooseWorkFolder(const std::wstring& temp_folder, const std::wstring& name,
                            wchar_t only_drive, const FolderCheck& check) {
  const std::wstring folder = name + L"\\";
  WorkFolder chosen;
  chosen.status = base::kStatusNoWorkFolder;
  if (!temp_folder.empty()) {
    chosen.status = check(temp_folder + folder);
    if (chosen.status == base::kStatusOk) {
      chosen.path = temp_folder + folder;
      return chosen;
    }
  }
  const wchar_t first = only_drive ? only_drive : L'A';
  const wchar_t last = only_drive ? only_drive : L'Z';
  for (wchar_t drive = first; drive <= last; ++drive) {
    const std::wstring candidate = OnDriveRoot(drive, folder);
    if (check(candidate) != base::kStatusOk) continue;
    return WorkFolder{candidate, base::kStatusOk, drive};
  }
  return chosen;
}

WorkFolder ChooseWorkFolder(wchar_t only_drive) {
  return ChooseWorkFolder(TempFolder(), WorkFolderName(), only_drive,
                          [](const std::wstring& path) { return CheckFolder(path); });
}

std::wstring InstallFolderBesideWorkFolder(const std::wstring& install_dir, bool installed,
                                           bool given_by_caller, const WorkFolder& work) {
  if (installed || given_by_caller || install_dir.empty() || work.drive == 0) return install_dir;
  std::wstring moved = install_dir;
  moved[0] = work.drive;
  return moved;
}

}  // namespace engine
