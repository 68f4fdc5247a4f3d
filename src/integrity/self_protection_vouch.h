// Whether the product's self-protection driver vouches for a process. Unlike the question
// asked before stopping the product, an absent driver means "no" here.
#pragma once

#include <windows.h>

namespace integrity {

bool IsVouchedBySelfProtection(DWORD process_id);
// The same question put to `device`.
bool IsVouchedBySelfProtection(DWORD process_id, const wchar_t* device);

}  // namespace integrity
