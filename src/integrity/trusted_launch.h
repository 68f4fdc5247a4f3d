// Starting a program only after the trust check has accepted its file. The file is held
// open against writing and deletion from the check until the start, so that what starts
// is what was checked.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "integrity/public_dll_helper.h"

namespace integrity {

// Hears the path of a file that the trust check refused (usually the damaged-file warning).
using RefusedFileCallback = std::function<void(const std::wstring& path)>;

// The handler that hears a refused file when a launch is given none of its own. Start-up
// sets it once, before anything is launched (the installer's damaged-file warning).
void SetRefusedFileHandler(RefusedFileCallback handler);

// Tells `refused` about a refused file, or, when it is empty, the handler above.
void HearRefusedFile(const RefusedFileCallback& refused, const std::wstring& path);

// ShellExecuteW with the same six arguments when the trust check accepts `file`. Otherwise
// nothing starts, `refused` (or else the handler above) hears the path, and the answer is
// null.
HINSTANCE ShellExecuteTrusted(HWND owner, const wchar_t* verb, const wchar_t* file,
                              const wchar_t* parameters, const wchar_t* directory, int show_command,
                              const RefusedFileCallback& refused = nullptr);

// CreateProcessW with its ten arguments unchanged when `application` is named and the trust
// check accepts it. Otherwise FALSE with nothing started: the last error is
// ERROR_NOT_SUPPORTED without an application name, ERROR_ACCESS_DENIED for a refused file.
BOOL CreateProcessTrusted(const wchar_t* application, wchar_t* command_line,
                          SECURITY_ATTRIBUTES* process_attributes,
                          SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles,
                          DWORD creation_flags, void* environment, const wchar_t* current_directory,
                          STARTUPINFOW* startup_info, PROCESS_INFORMATION* process_information);

// A program of the product started for the user by the (elevated) installer: the trust
// check accepts `application`, then it runs at medium integrity with the command line
// `"application" parameters`. False when refused (`refused`, or else the handler above,
// hears the path) or not started.
bool LaunchTrustedAtMediumIntegrity(const std::wstring& application,
                                    const std::wstring& parameters,
                                    const RefusedFileCallback& refused = nullptr);

// The same three, judged by another base library wrapper than the process-wide one.
HINSTANCE ShellExecuteTrusted(const TovrenBaseExportFuncs& base_library, HWND owner,
                              const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                              const wchar_t* directory, int show_command,
                              const RefusedFileCallback& refused = nullptr);
BOOL CreateProcessTrusted(const TovrenBaseExportFuncs& base_library, const wchar_t* application,
                          wchar_t* command_line, SECURITY_ATTRIBUTES* process_attributes,
                          SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles,
                          DWORD creation_flags, void* environment, const wchar_t* current_directory,
                          STARTUPINFOW* startup_info, PROCESS_INFORMATION* process_information);
bool LaunchTrustedAtMediumIntegrity(const TovrenBaseExportFuncs& base_library,
                                    const std::wstring& application,
                                    const std::wstring& parameters,
                                    const RefusedFileCallback& refused = nullptr);

}  // namespace integrity
