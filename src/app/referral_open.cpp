#include "app/referral_open.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "app/referral_link.h"
#include "base/files.h"
#include "base/run_log.h"
#include "data/lang_config.h"
#include "integrity/public_dll_helper.h"
#include "report/product_info.h"
#include "system/machine_id.h"

namespace app {
namespace {

constexpr wchar_t kOpenVerb[] = L"open";

// The installed product's utility library (loaded once, only when it is the maker's).
bool OpenThroughUtilityLibrary(const std::wstring& link) {
  const std::wstring& folder = report::Product().product_folder;
  if (folder.empty() && !integrity::UtilLibrary().loaded()) return false;
  integrity::TovrenUtilExportFuncs& library = integrity::UtilLibrary();
  if (!library.EnsureLoaded(base::JoinPath(folder, integrity::kUtilLibraryName))) return false;
  return library.ShellOpen(nullptr, kOpenVerb, link, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void OpenReferralLink() {
  const data::CLangConfig& lang = data::LangConfig();
  const std::wstring link = BuildReferralLink(system_info::MachineId(), lang.channel,
                                              lang.Text(L"ref_link"), lang.Text(L"key"));
  if (link.empty()) {
    base::Log(L"referral link: none");
    return;
  }
  // The query is the encrypted machine identifier: the log names only the page.
  const std::wstring shown = link.substr(0, link.find(L'?')) + L"?<encrypted>";
  if (OpenThroughUtilityLibrary(link)) {
    base::Log(L"referral link opened through the utility library: " + shown);
    return;
  }
  const bool opened = reinterpret_cast<INT_PTR>(::ShellExecuteW(
                          nullptr, kOpenVerb, link.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
  base::Log(L"referral link opened through the shell: " + shown + (opened ? L"" : L" (failed)"));
}

}  // namespace app
