// The registry lines of the install script: writevalue, deleteval, deletekey and
// deleteemptykey, in the 32-bit view, with HKCU lines spread over every user profile.
#pragma once

#include <vector>

#include "script/fields.h"

namespace script {

// One line; false when the line is malformed or a system call failed.
bool RunRegistryLine(const Fields& fields);

// An "HKCU" line as one "HKU" line per user profile, carrying every field after the key.
// True when at least one line was formed.
bool ExpandUserLine(const Fields& fields, std::vector<Fields>* lines);

// Splits an entry value, expands it per user when it applies, and runs the result.
void RunRegistryEntry(const std::wstring& value);

}  // namespace script
