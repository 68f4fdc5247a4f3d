#include "engine/leftovers.h"

#include <windows.h>

#include <cwctype>

#include "base/files.h"
#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "script/delete_ops.h"
#include "system/protected_folder.h"

namespace engine {
namespace {

// Deeper than any folder of the product; a tree deeper still is not walked further.
constexpr int kMaxTreeDepth = 16;
constexpr wchar_t kBaseLibraryName[] = L"Tovrenbase.dll";

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool StartsWithNoCase(const std::wstring& text, const std::wstring& start) {
  return text.size() >= start.size() && base::EqualsNoCase(text.substr(0, start.size()), start);
}

// Digits from `at` on, `at` moved past them.
size_t CountDigits(const std::wstring& text, size_t* at) {
  const size_t from = *at;
  while (*at < text.size() && IsDigit(text[*at])) ++*at;
  return *at - from;
}

// One "%08d" field: at least eight characters, a sign counted among them; an int has at
// most ten digits.
bool ReadPaddedNumber(const std::wstring& text, size_t* at) {
  const bool negative = *at < text.size() && text[*at] == L'-';
  if (negative) ++*at;
  const size_t digits = CountDigits(text, at);
  return digits >= (negative ? 7u : 8u) && digits <= 10;
}

std::wstring Normalised(std::wstring path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return base::ToLower(path);
}

bool IsOwn(const std::wstring& path, const std::vector<std::wstring>& own) {
  for (const std::wstring& folder : own) {
    if (!folder.empty() && Normalised(folder) == Normalised(path)) return true;
  }
  return false;
}

bool IsLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

void Removed(const std::wstring& path, LeftoverOutcome* outcome) {
  base::Log(L"left by an earlier run, removed: " + path);
  outcome->removed.push_back(path);
}

void Kept(const std::wstring& path, const wchar_t* why, LeftoverOutcome* outcome) {
  base::Log(std::wstring(L"left by an earlier run, kept (") + why + L"): " + path);
  outcome->kept.push_back(path);
}

// Calls `visit` with each entry of `folder` as its listing shows it.
template <typename Visit>
void ForEachEntry(const std::wstring& folder, Visit visit) {
  WIN32_FIND_DATAW found{};
  base::UniqueFindHandle find(::FindFirstFileW(base::JoinPath(folder, L"*").c_str(), &found));
  if (!find) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    visit(name, found.dwFileAttributes);
  } while (::FindNextFileW(find.get(), &found));
}

// What the start-up writes there and nothing else.
bool HoldsOnlyTheBaseLibrary(const std::wstring& folder) {
  bool only = true;
  ForEachEntry(folder, [&only](const std::wstring& name, DWORD attributes) {
    if (IsFolder(attributes) || IsLink(attributes) || !base::EqualsNoCase(name, kBaseLibraryName))
      only = false;
  });
  return only;
}

void RemoveFolderLeftover(const std::wstring& path, DWORD listed, LeftoverKind kind,
                          LeftoverOutcome* outcome) {
  if (IsLink(listed)) return Kept(path, L"a link, not followed", outcome);
  if (!system_info::RunFolderFree(path)) return Kept(path, L"in use", outcome);
  if (kind == LeftoverKind::kStagingFolder && !HoldsOnlyTheBaseLibrary(path))
    return Kept(path, L"not only the installer's files", outcome);
  script::DeleteTree(path, false);
  if (base::PathExists(path)) return Kept(path, L"not all of it could be removed", outcome);
  Removed(path, outcome);
}

void RemoveFolders(const LeftoverRoot& root, const std::vector<std::wstring>& own,
                   LeftoverOutcome* outcome) {
  const bool staging = root.kind == LeftoverKind::kStagingFolder;
  ForEachEntry(root.folder, [&](const std::wstring& name, DWORD attributes) {
    if (!IsFolder(attributes)) return;
    if (!(staging ? IsStagingFolderName(name) : IsWorkFolderName(name))) return;
    const std::wstring path = base::JoinPath(root.folder, name);
    if (IsOwn(path, own)) return;
    RemoveFolderLeftover(path, attributes, root.kind, outcome);
  });
}

// Walks the tree of `folder`, held while it is walked so that it cannot become a link.
void RemoveMovedAsideFiles(const std::wstring& folder, int depth, LeftoverOutcome* outcome) {
  base::UniqueFileHandle held = script::HoldRealFolder(folder);
  if (!held || depth > kMaxTreeDepth) return;
  ForEachEntry(folder, [&](const std::wstring& name, DWORD attributes) {
    if (IsLink(attributes)) return;
    const std::wstring path = base::JoinPath(folder, name);
    if (IsFolder(attributes)) return RemoveMovedAsideFiles(path, depth + 1, outcome);
    if (!IsMovedAsideFileName(name)) return;
    if (script::DeleteFileAsItIs(path)) return Removed(path, outcome);
    Kept(path, L"in use", outcome);
  });
}

}  // namespace

bool IsWorkFolderName(const std::wstring& name) {
  const std::wstring start = L"Tovren_install_";
  if (!StartsWithNoCase(name, start)) return false;
  size_t at = start.size();
  if (CountDigits(name, &at) != 14 || at >= name.size() || name[at] != L'_') return false;
  ++at;
  if (at < name.size() && name[at] == L'-') ++at;
  const size_t digits = CountDigits(name, &at);
  return digits >= 1 && digits <= 10 && at == name.size();
}

bool IsStagingFolderName(const std::wstring& name) {
  size_t at = 0;
  if (!ReadPaddedNumber(name, &at) || at >= name.size() || name[at] != L'_') return false;
  ++at;
  if (!ReadPaddedNumber(name, &at)) return false;
  return base::EqualsNoCase(name.substr(at), L"_base");
}

bool IsMovedAsideFileName(const std::wstring& name) {
  if (!StartsWithNoCase(name, L"Tov") || name.size() < 3 + 1 + 4 || name.size() > 3 + 4 + 4)
    return false;
  const size_t dot = name.size() - 4;
  if (!base::EqualsNoCase(name.substr(dot), L".tmp")) return false;
  for (size_t i = 3; i < dot; ++i) {
    if (!std::iswxdigit(name[i])) return false;
  }
  return true;
}

std::vector<LeftoverRoot> LeftoverRoots(const RunPlaces& places) {
  const LeftoverRoot table[] = {
      {places.temp_folder, LeftoverKind::kWorkFolder},
      {places.temp_folder, LeftoverKind::kStagingFolder},
      {places.common_app_data, LeftoverKind::kStagingFolder},
      {places.install_folder, LeftoverKind::kMovedAsideFile},
  };
  std::vector<LeftoverRoot> roots;
  for (const LeftoverRoot& root : table) {
    if (!root.folder.empty()) roots.push_back(root);
  }
  return roots;
}

LeftoverOutcome RemoveLeftovers(const std::vector<LeftoverRoot>& roots,
                                const std::vector<std::wstring>& own) {
  LeftoverOutcome outcome;
  for (const LeftoverRoot& root : roots) {
    const DWORD attributes = ::GetFileAttributesW(root.folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !IsFolder(attributes) || IsLink(attributes))
      continue;
    if (root.kind == LeftoverKind::kMovedAsideFile) {
      RemoveMovedAsideFiles(root.folder, 0, &outcome);
    } else {
      RemoveFolders(root, own, &outcome);
    }
  }
  return outcome;
}

}  // namespace engine
