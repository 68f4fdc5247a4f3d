// The two start checks taken at initialisation: another product of the maker (or of a
// partner) that must be removed first, and the product's clean-up tool at work.
#pragma once

#include <functional>
#include <string>

#include "data/check_result.h"

namespace engine {

// Answers whether a file may be started or loaded.
using TrustCheck = std::function<bool(const std::wstring& path)>;

// The conflict result of `kind` (0 to 8) with its status code and message key; kind 0
// for anything else.
data::CheckResult ConflictResultOfKind(int kind);

// The first conflicting product found under the 32-bit Uninstall keys (kind 0 when none).
// Products that count only when their uninstaller is trusted are judged by `is_trusted`.
data::CheckResult FindConflictingProduct(const TrustCheck& is_trusted);
// The same with the installer's own trust check.
data::CheckResult FindConflictingProduct();

// Kind 1 (1001) while the clean-up tool holds its mutex or the mutex cannot be examined.
data::CheckResult BusyCheck();

}  // namespace engine
