// Where the integrity suite's signed fixtures are: next to the test program.
#pragma once

#include <string>

#include "base/files.h"
#include "support/scratch_folder.h"

namespace integrity_test {

inline std::wstring Fixture(const std::wstring& name) {
  return base::JoinPath(base::FolderOf(base::ModulePath()), L"integrity_fixtures\\" + name);
}

// A copy of a fixture under a name no other test uses, so that no test finds a library
// that another one left loaded.
inline std::wstring FreshCopy(const testing_support::ScratchFolder& folder,
                              const std::wstring& fixture, const std::wstring& name) {
  const std::wstring copy = folder.With(name);
  ::CopyFileW(Fixture(fixture).c_str(), copy.c_str(), FALSE);
  return copy;
}

}  // namespace integrity_test
