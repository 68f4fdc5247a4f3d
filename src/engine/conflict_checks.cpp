#include "engine/conflict_checks.h"

#include <windows.h>

#include <optional>

#include "base/files.h"
#include "base/registry.h"
#include "base/status_codes.h"
#include "base/strings.h"
#include "engine/cleanup_tool.h"
#include "integrity/file_trust.h"

namespace engine {
namespace {

const wchar_t kUninstallRoot[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// These numbers leave this code as the first field of the result, so changing one changes what
// callers receive.
enum ConflictKind {
  kNoConflict = 0,
  kChineseEdition = 1,
  kAntivirus = 2,
  kChineseEditionAndAntivirus = 3,
  kCorvane = 4,
  kInternetSecurity = 5,
  kBrightwall = 6,
  kVazuvod = 7,
  kBrightwallEssential = 8,
};

data::CheckResult ConflictResult(ConflictKind kind) { return ConflictResultOfKind(kind); }

std::optional<std::wstring> ReadUninstallValue(const std::wstring& product, const wchar_t* name) {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kUninstallRoot + product, KEY_QUERY_VALUE, base::RegView::k32) != ERROR_SUCCESS)
    return std::nullopt;
  return key.ReadString(name);
}

// The uninstaller file named by the product's entry, when that file exists. Only quotes
// at the two ends are removed, so a quoted path followed by arguments names no file.
std::wstring PresentUninstaller(const std::wstring& product) {
  // An entry left behind after its uninstaller file is gone does not count as an installed
  // product.
  std::optional<std::wstring> command = ReadUninstallValue(product, L"UninstallString");
  if (!command) return {};
  size_t first = command->find_first_not_of(L'"');
  // An empty command, or one made only of quotes, has no other character to start from.
  if (first == std::wstring::npos) return {};
  size_t last = command->find_last_not_of(L'"');
  std::wstring path = command->substr(first, last - first + 1);
  return base::IsFile(path) ? path : std::wstring();
}

bool IsPresent(const std::wstring& product) { return !PresentUninstaller(product).empty(); }

bool IsPresentAndTrusted(const std::wstring& product, const TrustCheck& is_trusted) {
  std::wstring uninstaller = PresentUninstaller(product);
  // Without a trust check the product counts as absent, and calling an empty function object would
  // throw.
  return !uninstaller.empty() && is_trusted && is_trusted(uninstaller);
}

// A Brightwall entry of another edition than the one this installer upgrades.
bool IsOtherBrightwallEdition() {
  std::optional<std::wstring> edition = ReadUninstallValue(L"TovrenBrightwall", L"Edition");
  // A missing entry or Edition value is no conflict, and case is ignored. The uninstaller file
  // plays no part in this test.
  return edition && !base::EqualsNoCase(*edition, L"Professional");
}

}  // namespace

data::CheckResult ConflictResultOfKind(int kind) {
  // Kind 6 keeps its place in the table though no check finds it; 506 and 507 follow the
  // product history, not the kinds.
  switch (kind) {
    case kNoConflict:
      return {};
    case kChineseEdition:
      return {kind, base::kStatusConflictChineseEdition, L"ERROR_CNSAFEEXIST"};
    case kAntivirus:
      return {kind, base::kStatusConflictAntivirus, L"ERROR_CNSDEXIST"};
    case kChineseEditionAndAntivirus:
      return {kind, base::kStatusConflictChineseEditionAndAntivirus, L"ERROR_CNSAFESDEXIST"};
    case kCorvane:
      return {kind, base::kStatusConflictCorvane, L"ERROR_CNCORVANEEXIST"};
    case kInternetSecurity:
      return {kind, base::kStatusConflictInternetSecurity, L"ERROR_CNINTERNETEXIST"};
    case kBrightwall:
      return {kind, base::kStatusConflictBrightwall, L"ERROR_CNTovrenBRIGHTWALL"};
    case kVazuvod:
      return {kind, base::kStatusConflictVazuvod, L"ERROR_CNTovrenVAZUVOD"};
    case kBrightwallEssential:
      return {kind, base::kStatusConflictBrightwallEssential, L"ERROR_CNTovrenBRIGHTWALLESSENTIAL"};
  }
  // Reached for numbers outside the enumeration, such as 9, which give the same empty result as no
  // conflict.
  return {};
}

data::CheckResult FindConflictingProduct(const TrustCheck& is_trusted) {
  // The two Corvane entries need only an existing uninstaller; the later uninstaller tests also
  // require that file to pass the trust check.
  if (IsPresent(L"Corvane Antivirus")) return ConflictResult(kCorvane);
  if (IsPresent(L"Corvane Bright")) return ConflictResult(kCorvane);
  if (IsOtherBrightwallEdition()) return ConflictResult(kBrightwallEssential);
  if (IsPresentAndTrusted(L"Tovren Internet Security", is_trusted))
    return ConflictResult(kInternetSecurity);
  if (IsPresentAndTrusted(L"Tovren Internet Security 2013", is_trusted))
    return ConflictResult(kInternetSecurity);
  if (IsPresentAndTrusted(L"vazuvod", is_trusted)) return ConflictResult(kVazuvod);
  if (IsPresentAndTrusted(L"TovrenVessabox", is_trusted)) return ConflictResult(kVazuvod);

  // Both are looked up before either is reported, because the pair has a kind of its own. With
  // both present the result is kind 3; testing one alone first would return 2 or 1 and hide the
  // other.
  const bool chinese_edition = IsPresentAndTrusted(L"TovrenZhelan", is_trusted);
  const bool antivirus = IsPresentAndTrusted(L"TovrenSD", is_trusted);
  if (chinese_edition && antivirus) return ConflictResult(kChineseEditionAndAntivirus);
  if (antivirus) return ConflictResult(kAntivirus);
  if (chinese_edition) return ConflictResult(kChineseEdition);
  return ConflictResult(kNoConflict);
}

data::CheckResult FindConflictingProduct() {
  // The installer's own search, with the real file trust check in place.
  return FindConflictingProduct(
      [](const std::wstring& path) { return integrity::IsTrustedFile(path); });
}

data::CheckResult BusyCheck() {
  if (!IsCleanupToolRunning()) return {};
  // The kind 1 is also kChineseEdition's number, so only the status and the message key tell the
  // two results apart.
  return {1, base::kStatusCleanupToolRunning, L"ERROR_RUNNING_DIROZODAV"};
}

}  // namespace engine
