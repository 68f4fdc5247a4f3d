/*
 * Carries out the script's delete lines. RunFileLine checks the operation, then tries the keyword
 * as a per-user folder and deletes in each folder found for it; failing that, it resolves a single
 * folder through the folder table. Both ways end in DeleteUnder, which deletes at once and
 * schedules nothing for the next boot.
 */
#include "script/file_ops.h"

#include <windows.h>
#include <shlwapi.h>

#include <vector>

#include "base/files.h"
#include "base/strings.h"
#include "script/delete_ops.h"
#include "script/folder_table.h"
#include "system/multi_user_reg_manager.h"

namespace script {
namespace {

struct PerUserKeyword {
  const wchar_t* name;
  int csidl;
};

const PerUserKeyword kPerUserKeywords[] = {
    {L"desktop", 0},    {L"programs", 2},          {L"personal", 5}, {L"appdata", 26},
    {L"favorites", 6},  {L"startup", 7},           {L"recent", 8},   {L"sendto", 9},
    {L"startmenu", 11}, {L"desktopdirectory", 16}, {L"fonts", 20},   {L"cookies", 33},
    {L"history", 34},   {L"windows", 36},          {L"mypictures", 39},
};

void DeleteUnder(const std::wstring& folder, const std::wstring& op, const std::wstring& relative) {
  wchar_t combined[MAX_PATH] = {};
  // PathCombineW fails when the result would not fit in MAX_PATH; the line then deletes nothing.
  if (!::PathCombineW(combined, folder.c_str(), relative.c_str())) return;
  if (base::EqualsNoCase(op, L"delfile")) {
    DeletePath(combined, false);
    return;
  }
  // A deldir line that names a file leaves it alone.
  if (base::IsDirectory(combined)) DeleteTree(combined, false);
}

}  // namespace

int PerUserFolderCsidl(const std::wstring& keyword) {
  for (const auto& entry : kPerUserKeywords) {
    if (base::EqualsNoCase(keyword, entry.name)) return entry.csidl;
  }
  // 0 is a real value here, that of "desktop", so callers must test for >= 0.
  return -1;
}

bool RunFileLine(const Fields& fields) {
  if (fields.size() < 3) return false;
  const std::wstring& op = fields[0];
  if (!base::EqualsNoCase(op, L"delfile") && !base::EqualsNoCase(op, L"deldir")) return false;
  int csidl = PerUserFolderCsidl(fields[1]);
  std::vector<std::wstring> folders;
  // A per-user keyword for which no profile folders are found is not given up: it goes on to the
  // table below.
  if (csidl >= 0 && system_info::GetFolderForAllUsers(csidl, &folders) && !folders.empty()) {
    for (const auto& folder : folders) DeleteUnder(folder, op, fields[2]);
    return false;
  }
  // A copy, because ResolveFolder overwrites the name with the path.
  std::wstring folder = fields[1];
  if (!ResolveFolder(&folder, false)) return false;
  DeleteUnder(folder, op, fields[2]);
  return false;
}

}  // namespace script
