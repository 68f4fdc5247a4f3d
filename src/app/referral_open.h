// Opening the referral link after a successful run.
#pragma once

namespace app {

// Builds the referral link from this machine's identifier, the channel and the language
// table's address and key, and opens it in the user's default browser (the default-browser
// launch, at medium integrity). Nothing when the link is empty.
void OpenReferralLink();

}  // namespace app
