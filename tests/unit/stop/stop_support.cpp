#include "stop_support.h"

#include <tlhelp32.h>

#include "base/files.h"
#include "base/strings.h"
#include "script/delete_ops.h"
#include "support/scratch_folder.h"
#include "support/stand_in.h"
#include "support/waiting.h"

namespace stop_test {

CopyFolder::CopyFolder() = default;

CopyFolder::~CopyFolder() {
  // The copies may still be running for a moment after their test ended them.
  testing_support::WaitUntil([this] {
    // Windows refuses to delete the image of a running process, so the deletion is repeated until
    // the path is gone or the wait gives up.
    script::DeleteTree(folder_.path(), false);
    return !base::PathExists(folder_.path());
  });
}

std::wstring CopyFolder::Copy(const std::wstring& exe_name) const {
  return testing_support::CopyStandIn(folder_.path(), exe_name);
}

Program::Program(const CopyFolder& folder, const std::wstring& exe_name,
                 const std::wstring& arguments) {
  // The quotes keep a path with spaces in one piece. CreateProcessW may write into the command
  // line, so it gets a modifiable buffer.
  std::wstring command = L"\"" + folder.Copy(exe_name) + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return;
  ::CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  id_ = info.dwProcessId;
  // The code under test finds programs by name in a process snapshot: a program counts as
  // started once it is listed there.
  const DWORD id = id_;
  if (!testing_support::WaitUntil([&exe_name, id] {
        for (DWORD listed : IdsInSnapshot(exe_name))
          if (listed == id) return true;
        return false;
      })) {
    ::TerminateProcess(process_.get(), 9);
    // Without the handle started() is false, though id() still returns the ended process's id.
    process_.reset();
  }
}

Program::~Program() {
  if (!process_) return;
  ::TerminateProcess(process_.get(), 9);
  ::WaitForSingleObject(process_.get(), 5000);
}

void Program::EndWith(DWORD code) const {
  if (process_) ::TerminateProcess(process_.get(), code);
}

DWORD Program::ExitCodeWithin(DWORD ms) const {
  // STILL_ACTIVE is 259, so a test should not pick 259 as an exit code.
  if (!process_ || ::WaitForSingleObject(process_.get(), ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

bool WaitForWindow(const wchar_t* class_name, const wchar_t* title) {
  return testing_support::WaitUntil(
      [class_name, title] { return ::FindWindowW(class_name, title) != nullptr; });
}

bool HasEnded(DWORD process_id) {
  base::UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, process_id));
  // An id that no longer exists cannot be opened and counts as ended. While someone still holds a
  // handle to an ended process the open succeeds, and the zero wait finds it signalled.
  return !process || ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

std::vector<DWORD> IdsInSnapshot(const std::wstring& exe_name) {
  std::vector<DWORD> ids;
  base::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return ids;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set first.
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    if (base::EqualsNoCase(entry.szExeFile, exe_name)) ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

bool InPrivatePrefix() {
  wchar_t value[8];
  // The result is 0 for a missing or empty variable. A value too long for the buffer returns the
  // size it needs, which is also above 0, so the text itself does not matter.
  return ::GetEnvironmentVariableW(L"BW_STOP_PRIVATE_PREFIX", value, 8) > 0;
}

}  // namespace stop_test
