#include "engine/deploy_file.h"

#include <windows.h>
#include <shlobj.h>

#include "base/files.h"
#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "engine/files_equal.h"
#include "engine/run_flags.h"
#include "engine/temp_name.h"
#include "system/boot_deletion.h"

namespace engine {
namespace {

const wchar_t* const kBootOnlyModules[] = {L"safemon.dll", L"tovrenudiskguard.dll",
                                           L"tovrenudiskguard64.dll"};
const wchar_t kMainProgram[] = L"nvsafemain.exe";

bool LowerContains(const std::wstring& path, const wchar_t* name) {
  return base::ToLower(path).find(name) != std::wstring::npos;
}

// Stages the source beside the target and lets the next boot move it into place.
bool ScheduleReplacement(const std::wstring& source, const std::wstring& target,
                         const std::wstring& folder) {
  const std::wstring staged = MakeStagingName(folder);
  if (staged.empty()) return false;
  if (::CopyFileW(source.c_str(), staged.c_str(), FALSE) &&
      ::MoveFileExW(staged.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT))
    return true;
  ::DeleteFileW(staged.c_str());
  return false;
}

// Creates the target as an empty file when the name is free.
bool ReserveNewName(const std::wstring& target) {
  base::UniqueFileHandle file(::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid();
}

}  // namespace

bool IsBootOnlyModule(const std::wstring& target) {
  for (const wchar_t* name : kBootOnlyModules) {
    if (LowerContains(target, name)) return true;
  }
  return false;
}

bool DeployFile(const std::wstring& source, const std::wstring& target) {
  const std::wstring folder = base::FolderOf(target);
  ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (!base::PathExists(source)) return false;

  // A file new to the folder is copied straight to its name: there is no old file that a
  // copy stopping half-way could spoil. Creating the name first proves that it was free
  // and makes what a failed copy leaves there the installer's own to remove.
  if (ReserveNewName(target)) {
    if (::CopyFileW(source.c_str(), target.c_str(), FALSE)) return true;
    ::DeleteFileW(target.c_str());
  }

  // The new bytes go to a name beside the target first and are then renamed over it: a
  // copy that stops half-way (a full disk, a source that cannot be read, the power cut)
  // never leaves a truncated or missing file where the old one was.
  std::wstring staged = MakeTempName(folder);
  if (!staged.empty() && !::CopyFileW(source.c_str(), staged.c_str(), FALSE)) {
    ::DeleteFileW(staged.c_str());
    staged.clear();
  }
  if (!staged.empty()) {
    // A product file someone made read-only is still the product's: it is replaced too.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      ::SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (::MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  }

  // Without a whole copy the old file stays as it is. With one, the target refused the
  // rename: it is in use.
  const bool boot_only = IsBootOnlyModule(target);
  bool can_copy = !staged.empty();
  std::wstring moved_aside;
  if (can_copy && base::PathExists(target) && !::DeleteFileW(target.c_str())) {
    // A loaded module cannot be deleted but can usually be renamed; the old image then
    // lives on under the temporary name until the processes using it end.
    const std::wstring aside = MakeTempName(folder);
    if (boot_only || aside.empty() || !::MoveFileW(target.c_str(), aside.c_str())) {
      can_copy = false;
    } else {
      // In a folder users may change the old file stays: a deletion there at the next
      // boot could be pointed at any file.
      system_info::ScheduleBootDeletion(aside);
      moved_aside = aside;
      base::Log(L"file in use moved aside: " + target + L" -> " + aside);
    }
  }
  if (can_copy && ::MoveFileW(staged.c_str(), target.c_str())) return true;
  if (!staged.empty()) ::DeleteFileW(staged.c_str());

  // The old file was moved away but the new one did not arrive: put the old one back so
  // that the product stays whole until the boot-time replacement below.
  if (!moved_aside.empty() && !base::PathExists(target))
    ::MoveFileW(moved_aside.c_str(), target.c_str());

  if (FilesEqual(target, source)) {
    base::Log(L"file in use already current: " + target);
  } else if (ScheduleReplacement(source, target, folder)) {
    base::Log(L"file scheduled for the next boot: " + target);
    engine::Flags().boot_replacement_pending = true;
  } else {
    base::Log(L"file neither placed nor scheduled: " + target);
    return false;
  }
  if (boot_only) return true;

  engine::RunFlags& flags = engine::Flags();
  if (LowerContains(target, kMainProgram)) flags.main_replace_pending = true;
  flags.restart_needed = true;
  return true;
}

}  // namespace engine
