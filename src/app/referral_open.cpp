#include "app/referral_open.h"

#include <string>

#include "app/referral_link.h"
#include "base/run_log.h"
#include "data/lang_config.h"
#include "integrity/default_browser.h"
#include "system/machine_id.h"

namespace app {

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
  // The installer runs elevated: the page goes to the user's browser at the user's own
  // level, never to a browser started with the installer's rights. No browser that can be
  // started so means no page.
  const bool opened = integrity::OpenInDefaultBrowser(link);
  base::Log(L"referral link opened in the default browser: " + shown +
            (opened ? L"" : L" (no browser started)"));
}

}  // namespace app
