// Shared pieces of the script tests: scratch folders, registry reads in a given view,
// and stand-in programs started under the names the script lines look for.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "support/scratch_folder.h"

namespace script_test {

bool WriteText(const std::wstring& path, const std::string& text);
bool Exists(const std::wstring& path);

std::optional<std::wstring> ReadSz(HKEY root, const std::wstring& key, const std::wstring& name,
                                   REGSAM view);
std::optional<DWORD> ReadDword(HKEY root, const std::wstring& key, const std::wstring& name,
                               REGSAM view);
bool KeyExists(HKEY root, const std::wstring& key, REGSAM view);

// A copy of the stand-in program under `exe_name` in `folder`, started with `arguments`.
class RunningCopy {
 public:
  RunningCopy(const std::wstring& folder, const std::wstring& exe_name,
              const std::wstring& arguments = L"sleep 60");
  ~RunningCopy();
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;
  bool started() const { return process_.valid(); }
  // True when the process ended within `ms`.
  bool EndsWithin(DWORD ms) const;
  // The exit code, STILL_ACTIVE while it runs.
  DWORD ExitCode() const;
  // Ends the process with `code`, as if it had stopped by itself.
  void EndWith(DWORD code) const;
  DWORD id() const { return id_; }

 private:
  base::UniqueKernelHandle process_;
  DWORD id_ = 0;
};

// Lower-cases the whole text, for comparing paths.
std::wstring ToLowerForTest(std::wstring text);

// The private-prefix suites run only where their CTest entry asks for them.
bool InPrivatePrefix();
// What they say when they are run elsewhere.
constexpr char kPrivatePrefixOnly[] =
    "runs in the script tests' own prefix: ctest -R '^unit_script_(ShippedScript|PerUser)$'";

}  // namespace script_test
