#include "engine/pending_renames.h"

#include <windows.h>

#include "base/files.h"
#include "base/registry.h"
#include "base/strings.h"
#include "script/shell.h"
#include "system/boot_deletion.h"

namespace engine {
namespace {

const wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingValue[] = L"PendingFileRenameOperations";
const wchar_t kNtPrefix[] = L"\\??\\";

// Reads up to the next zero or the end of the data and leaves `pos` after that zero, so an
// unterminated last string is still returned and nothing past `count` is read.
std::wstring ReadString(const wchar_t* data, size_t count, size_t* pos) {
  const size_t start = *pos;
  while (*pos < count && data[*pos] != L'\0') ++*pos;
  std::wstring text(data + start, *pos - start);
  if (*pos < count) ++*pos;  // the terminating zero
  return text;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A missing value counts as an empty list; only kUntouchable stops the caller from writing.
enum class ReadResult { kMissing, kRead, kUntouchable };

// The value is left alone when it exists but is not a list we understand: rewriting it
// would throw away another program's boot-time operations.
ReadResult ReadPendingValue(const base::RegKey& key, std::vector<wchar_t>* data) {
  base::RegValue value;
  const LSTATUS rc = key.ReadValue(kPendingValue, &value);
  if (rc == ERROR_FILE_NOT_FOUND) return ReadResult::kMissing;
  if (rc != ERROR_SUCCESS || value.type != REG_MULTI_SZ) return ReadResult::kUntouchable;
  const auto* chars = reinterpret_cast<const wchar_t*>(value.data.data());
  data->assign(chars, chars + value.data.size() / sizeof(wchar_t));
  return ReadResult::kRead;
}

}  // namespace

// Eight characters a, 0, b, 0, c, 0, 0, 0 give the pairs (a, b) and (c, empty): the empty target
// at position 6 belongs to c, and the empty source at position 7 ends the list.
std::vector<PendingRename> ParsePendingRenames(const wchar_t* data, size_t count) {
  std::vector<PendingRename> pairs;
  size_t pos = 0;
  while (pos < count) {
    PendingRename pair;
    pair.source = ReadString(data, count, &pos);
    if (pair.source.empty()) break;
    pair.target = ReadString(data, count, &pos);
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

std::vector<wchar_t> SerializePendingRenames(const std::vector<PendingRename>& pairs) {
  std::vector<wchar_t> image;
  for (const PendingRename& pair : pairs) {
    image.insert(image.end(), pair.source.begin(), pair.source.end());
    image.push_back(L'\0');
    image.insert(image.end(), pair.target.begin(), pair.target.end());
    image.push_back(L'\0');
  }
  // With no pairs this zero is the whole image.
  image.push_back(L'\0');
  return image;
}

void SplitStaleRenames(const std::vector<PendingRename>& pairs, const std::wstring& install_dir,
                       std::vector<PendingRename>* kept, std::vector<std::wstring>* stale) {
  // The separator belongs to the prefix, so that a sibling folder whose name merely starts
  // with the install folder's name is not touched.
  std::wstring prefix = base::ToLower(kNtPrefix + install_dir);
  if (prefix.back() != L'\\') prefix += L'\\';
  for (const PendingRename& pair : pairs) {
    const std::wstring source = base::ToLower(pair.source);
    const bool stale_file = source.compare(0, prefix.size(), prefix) == 0 &&
                            (EndsWith(source, L".cab") || EndsWith(source, L".tmp"));
    if (stale_file) {
      // The original spelling is kept; the lower-case copy serves only the comparison.
      stale->push_back(pair.source);
    } else {
      kept->push_back(pair);
    }
  }
}

bool ClearPendingRenames(const std::wstring& install_dir) {
  if (install_dir.empty()) return false;

  std::vector<std::wstring> stale;
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kSessionManagerKey, KEY_QUERY_VALUE | KEY_SET_VALUE,
               base::RegView::kDefault) == ERROR_SUCCESS) {
    std::vector<wchar_t> data;
    const ReadResult read = ReadPendingValue(key, &data);
    if (read != ReadResult::kUntouchable) {
      std::vector<PendingRename> kept;
      SplitStaleRenames(ParsePendingRenames(data.data(), data.size()), install_dir, &kept, &stale);
      const std::vector<wchar_t> image = SerializePendingRenames(kept);
      key.WriteValue(kPendingValue, REG_MULTI_SZ, image.data(),
                     static_cast<DWORD>(image.size() * sizeof(wchar_t)));
    }
  }

  script::CShell shell(install_dir);
  shell.DeleteTree(base::JoinPath(install_dir, L"update"), false);
  // What cannot go now waits for the next boot: added to the list in one write, not one
  // read and rewrite of the whole list per path.
  system_info::BootDeletionBatch later;
  for (const std::wstring& source : stale) {
    const size_t skip = source.compare(0, 4, kNtPrefix) == 0 ? 4 : 0;
    const std::wstring path = source.substr(skip);
    if (!shell.DeletePath(path, false)) later.Add(path);
  }
  later.Commit();
  return true;
}

}  // namespace engine
