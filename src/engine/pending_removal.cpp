#include "engine/pending_removal.h"

#include <windows.h>

#include "base/registry.h"
#include "engine/conflict_checks.h"

namespace engine {
namespace {

const wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

struct PendingValue {
  const wchar_t* name;
  int kind;
};

// In the order the uninstallers are asked about; the first one found decides.
const PendingValue kPendingValues[] = {
    {L"sdel", 5},
    {L"Tovrensafeuninst", 1},
    {L"DeleteTovrensd", 2},
};

// The uninstallers write short command lines; a value too long for them is not theirs.
constexpr DWORD kLargestValueBytes = 520;

bool HasShortValue(const base::RegKey& key, const wchar_t* name) {
  base::RegValue value;
  return key.ReadValue(name, &value, kLargestValueBytes) == ERROR_SUCCESS;
}

}  // namespace

data::CheckResult FindPendingRemoval() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kRunOnce, KEY_QUERY_VALUE, base::RegView::k32) != ERROR_SUCCESS) return {};
  for (const PendingValue& value : kPendingValues) {
    if (HasShortValue(key, value.name)) return ConflictResultOfKind(value.kind);
  }
  return {};
}

}  // namespace engine
