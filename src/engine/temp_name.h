// Unused file names beside a target, for moving files aside and staging replacements.
#pragma once

#include <string>

namespace engine {

// A fresh "Tov*.tmp" name in `folder` for an old file moved aside (and deleted at the next
// boot); the system creates the file to reserve the name and it is deleted again at once.
// Empty on failure.
std::wstring MakeTempName(const std::wstring& folder);

// A fresh "Tvn*.tmp" name in `folder` for a new file that the next boot moves into place.
// It never takes the form of a moved-aside name: such a name may already be listed for
// deletion at the next boot (also after its file was put back), and that deletion would
// run first and take the new file with it.
std::wstring MakeStagingName(const std::wstring& folder);

}  // namespace engine
