// The identity of the account this process runs as.
#pragma once

#include <string>

namespace system_info {

// The string form of the process token's user SID; empty on failure.
std::wstring GetCurrentUserSid();

}  // namespace system_info
