// Opening the referral link after a successful run.
#pragma once

namespace app {

// Builds the referral link from this machine's identifier, the channel and the language
// table's address and key, and opens it through the installed product's utility library,
// else through the shell. Nothing when the link is empty.
void OpenReferralLink();

}  // namespace app
