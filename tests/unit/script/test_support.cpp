#include "test_support.h"

#include <cstdlib>
#include <cwctype>

#include "base/files.h"
#include "script/delete_ops.h"
#include "support/stand_in.h"

namespace script_test {

bool WriteText(const std::wstring& path, const std::string& text) {
  return base::WriteFileBytes(path, text.data(), text.size());
}

// True for folders as well as files.
bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::wstring> ReadSz(HKEY root, const std::wstring& key, const std::wstring& name,
                                   REGSAM view) {
  base::UniqueRegKey handle;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, handle.put()) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t data[1024] = {};
  // One character is held back from the size: of 2048 bytes the query may fill 2046. The buffer
  // therefore stays zero-terminated even if the stored string is not, and a longer value fails the
  // query.
  DWORD bytes = sizeof(data) - sizeof(wchar_t);
  DWORD type = 0;
  if (::RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data),
                         &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return std::wstring(data);
}

std::optional<DWORD> ReadDword(HKEY root, const std::wstring& key, const std::wstring& name,
                               REGSAM view) {
  base::UniqueRegKey handle;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, handle.put()) != ERROR_SUCCESS)
    return std::nullopt;
  // A value of more than four bytes fails the query, and one that fits but has another type is
  // turned away by the type check.
  DWORD data = 0, bytes = sizeof(data), type = 0;
  if (::RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data),
                         &bytes) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return data;
}

// A key that exists but may not be opened for reading also counts as missing.
bool KeyExists(HKEY root, const std::wstring& key, REGSAM view) {
  base::UniqueRegKey handle;
  return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, handle.put()) == ERROR_SUCCESS;
}

// Nothing is thrown on failure: the handle stays empty and the id 0, so callers must check
// started().
RunningCopy::RunningCopy(const std::wstring& folder, const std::wstring& exe_name,
                         const std::wstring& arguments) {
  const std::wstring path = testing_support::CopyStandIn(folder, exe_name);
  if (path.empty()) return;
  // The quotes keep a path with a space, such as one through Tovren Brightwall, in one argument.
  // CreateProcessW may write to the command line, so it needs a modifiable string.
  std::wstring command = L"\"" + path + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return;
  process_.reset(info.hProcess);
  ::CloseHandle(info.hThread);
  id_ = info.dwProcessId;
}

// Waits after the forced end, because the file of a running program cannot be deleted along with
// its folder.
RunningCopy::~RunningCopy() {
  if (!process_) return;
  if (::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.get(), 1);
    ::WaitForSingleObject(process_.get(), 5000);
  }
}

// With 0 this is a plain poll. A copy that never started gives false, the same as one still
// running.
bool RunningCopy::EndsWithin(DWORD ms) const {
  return process_ && ::WaitForSingleObject(process_.get(), ms) == WAIT_OBJECT_0;
}

// A copy that never started also reports STILL_ACTIVE.
DWORD RunningCopy::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_) ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

void RunningCopy::EndWith(DWORD code) const {
  if (process_) ::TerminateProcess(process_.get(), code);
}

std::wstring ToLowerForTest(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(::towlower(c));
  return text;
}

// Only the variable's presence counts, whatever its value.
bool InPrivatePrefix() { return std::getenv("BW_SCRIPT_PRIVATE_PREFIX") != nullptr; }

}  // namespace script_test
