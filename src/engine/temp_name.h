// Unused file names beside a target, for moving files aside and staging replacements.
#pragma once

#include <string>

namespace engine {

// A fresh "Tov*.tmp" name in `folder`; the system creates the file to reserve the name
// and it is deleted again at once. Empty on failure.
std::wstring MakeTempName(const std::wstring& folder);

}  // namespace engine
