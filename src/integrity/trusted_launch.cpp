/*
 * Starts programs in three steps: hold the file open, run IsTrustedFile on its path, then start it
 * while the handle is still open. The handle is a local of the launching function, so it closes
 * only after the call that starts the program has returned. The overloads without a base library
 * argument pass BaseLibrary() to the ones that do the work. The launches that take a callback
 * report a refusal through HearRefusedFile, while CreateProcessTrusted reports it through the last
 * error alone.
 */
#include "integrity/trusted_launch.h"

#include "base/scoped_handle.h"
#include "integrity/file_trust.h"
#include "integrity/medium_integrity_launch.h"

namespace integrity {
namespace {

// The file opened for reading, without write or delete sharing, so that nobody can change
// or replace it between the check and the start; invalid when it cannot be held so.
base::UniqueFileHandle HoldForStart(const wchar_t* path) {
  // Read sharing has to stay allowed, because the start opens the same file again while this
  // handle is held. The open fails when someone already has the file open for writing, so the
  // callers treat such a file as refused.
  return base::UniqueFileHandle(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

RefusedFileCallback& RefusedFileHandler() {
  // Built on the first call, so it can be set or read even during static initialisation. It starts
  // out empty.
  static RefusedFileCallback handler;
  return handler;
}

}  // namespace

void HearRefusedFile(const RefusedFileCallback& refused, const std::wstring& path) {
  // Only one of the two hears the path, and with both empty the refusal passes silently.
  if (refused) {
    refused(path);
  } else if (RefusedFileHandler()) {
    RefusedFileHandler()(path);
  }
}

void SetRefusedFileHandler(RefusedFileCallback handler) {
  RefusedFileHandler() = std::move(handler);
}

HINSTANCE ShellExecuteTrusted(HWND owner, const wchar_t* verb, const wchar_t* file,
                              const wchar_t* parameters, const wchar_t* directory, int show_command,
                              const RefusedFileCallback& refused) {
  return ShellExecuteTrusted(BaseLibrary(), owner, verb, file, parameters, directory, show_command,
                             refused);
}

HINSTANCE ShellExecuteTrusted(const TovrenBaseExportFuncs& base_library, HWND owner,
                              const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                              const wchar_t* directory, int show_command,
                              const RefusedFileCallback& refused) {
  if (!file) return nullptr;
  base::UniqueFileHandle held = HoldForStart(file);
  // The hold comes first, so the check judges a file that can no longer change. A missing file, or
  // a target that is not a file, such as a web address, fails the hold and is reported like an
  // untrusted one.
  if (!held || !IsTrustedFile(base_library, file)) {
    HearRefusedFile(refused, file);
    return nullptr;
  }
  return ::ShellExecuteW(owner, verb, file, parameters, directory, show_command);
}

BOOL CreateProcessTrusted(const wchar_t* application, wchar_t* command_line,
                          SECURITY_ATTRIBUTES* process_attributes,
                          SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles,
                          DWORD creation_flags, void* environment, const wchar_t* current_directory,
                          STARTUPINFOW* startup_info, PROCESS_INFORMATION* process_information) {
  return CreateProcessTrusted(BaseLibrary(), application, command_line, process_attributes,
                              thread_attributes, inherit_handles, creation_flags, environment,
                              current_directory, startup_info, process_information);
}

BOOL CreateProcessTrusted(const TovrenBaseExportFuncs& base_library, const wchar_t* application,
                          wchar_t* command_line, SECURITY_ATTRIBUTES* process_attributes,
                          SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles,
                          DWORD creation_flags, void* environment, const wchar_t* current_directory,
                          STARTUPINFOW* startup_info, PROCESS_INFORMATION* process_information) {
  // Without an application name the system would pick the program from the command line,
  // which is not the file that was checked.
  if (!application) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  base::UniqueFileHandle held = HoldForStart(application);
  if (!held || !IsTrustedFile(base_library, application)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return ::CreateProcessW(application, command_line, process_attributes, thread_attributes,
                          inherit_handles, creation_flags, environment, current_directory,
                          startup_info, process_information);
}

bool LaunchTrustedAtMediumIntegrity(const std::wstring& application,
                                    const std::wstring& parameters,
                                    const RefusedFileCallback& refused) {
  return LaunchTrustedAtMediumIntegrity(BaseLibrary(), application, parameters, refused);
}

bool LaunchTrustedAtMediumIntegrity(const TovrenBaseExportFuncs& base_library,
                                    const std::wstring& application,
                                    const std::wstring& parameters,
                                    const RefusedFileCallback& refused) {
  base::UniqueFileHandle held = HoldForStart(application.c_str());
  if (!held || !IsTrustedFile(base_library, application)) {
    HearRefusedFile(refused, application);
    return false;
  }
  // The quoted path makes the system start the very file that was checked.
  std::wstring command_line = L"\"" + application + L"\"";
  // For the application C:\My Apps\a.exe and the parameters /s the line becomes "C:\My Apps\a.exe"
  // /s. Without the quotes the system could try C:\My.exe first.
  if (!parameters.empty()) command_line += L" " + parameters;
  return LaunchAtMediumIntegrity(command_line.c_str());
}

}  // namespace integrity
