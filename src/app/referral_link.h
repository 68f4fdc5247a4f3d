// The referral link opened after a successful installation: the address from the
// language table with the machine identifier and channel encrypted into its query.
#pragma once

#include <string>

namespace app {

// "%s?%s" of `ref_link` and the percent-encoded Base64 of "mid=<mid>&ch=<channel>"
// encrypted (PKCS #1 v1.5) with the RSA public key in `key` (Base64 of the inverted bytes
// of a CryptoAPI public-key blob). Empty when any input is empty or unusable.
std::wstring BuildReferralLink(const std::wstring& machine_id, const std::wstring& channel,
                               const std::wstring& ref_link, const std::wstring& key);

}  // namespace app
