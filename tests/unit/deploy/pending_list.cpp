#include "deploy/pending_list.h"

#include <windows.h>

#include <algorithm>

#include "base/registry.h"

namespace deploy_test {
namespace {

const wchar_t kKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kValue[] = L"PendingFileRenameOperations";

std::optional<std::vector<unsigned char>> ReadRaw() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_QUERY_VALUE, base::RegView::kDefault) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key.get(), kValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::vector<unsigned char> bytes(size);
  if (::RegQueryValueExW(key.get(), kValue, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  bytes.resize(size);
  return bytes;
}

void WriteRaw(const std::optional<std::vector<unsigned char>>& bytes) {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kKey, KEY_SET_VALUE, base::RegView::kDefault) != ERROR_SUCCESS)
    return;
  if (!bytes) {
    ::RegDeleteValueW(key.get(), kValue);
    return;
  }
  ::RegSetValueExW(key.get(), kValue, 0, REG_MULTI_SZ, bytes->data(), static_cast<DWORD>(bytes->size()));
}

}  // namespace

std::vector<engine::PendingRename> ReadPendingList() {
  auto bytes = ReadRaw();
  if (!bytes) return {};
  // The registry counts bytes and the parser characters, so 40 bytes are passed as 20.
  return engine::ParsePendingRenames(reinterpret_cast<const wchar_t*>(bytes->data()),
                                     bytes->size() / sizeof(wchar_t));
}

void WritePendingList(const std::vector<engine::PendingRename>& pairs) {
  const std::vector<wchar_t> image = engine::SerializePendingRenames(pairs);
  const auto* begin = reinterpret_cast<const unsigned char*>(image.data());
  WriteRaw(std::vector<unsigned char>(begin, begin + image.size() * sizeof(wchar_t)));
}

PendingListGuard::PendingListGuard() : saved_(ReadRaw()) {}
PendingListGuard::~PendingListGuard() { WriteRaw(saved_); }

// Pairs are compared exactly, case included, and come back in the order of the later list. One
// that was listed before and now appears twice is not reported.
std::vector<engine::PendingRename> AddedPairs(const std::vector<engine::PendingRename>& before,
                                              const std::vector<engine::PendingRename>& after) {
  std::vector<engine::PendingRename> added;
  for (const auto& pair : after) {
    bool seen = std::any_of(before.begin(), before.end(), [&](const engine::PendingRename& old) {
      return old.source == pair.source && old.target == pair.target;
    });
    if (!seen) added.push_back(pair);
  }
  return added;
}

}  // namespace deploy_test
