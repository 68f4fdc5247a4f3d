// Test helper run inside a Wine prefix by the end-to-end tests:
//   bwtest hold-mutex NAME SECONDS        owns a named mutex ("ready" once it does)
//   bwtest hold-denied-mutex NAME SECONDS the same with a DACL that denies everyone
//                                         access, as a mutex of another account looks
//   bwtest hold-file PATH SECONDS         keeps a file open without delete sharing
//   bwtest swap-files PARENT PATTERN NAME REPLACEMENT SECONDS
//                                         keeps trying to put REPLACEMENT in place of NAME
//                                         in the folders PATTERN of PARENT (see SwapFiles)
//   bwtest hold-file-exclusive PATH SECONDS  keeps a file open without any sharing
//   bwtest deny-key KEY                   creates HKLM\KEY (32-bit view) denying everyone
//                                         every access
//   bwtest set-resource EXE TYPE ID FILE  replaces (or adds) a resource in EXE
//   bwtest run EXE [ARGS...]              runs EXE, waits, and prints "exit=N" with
//                                         the full 32-bit exit code
//   bwtest run-cmdline EXE PARAMETERS     the same with PARAMETERS passed verbatim
//   bwtest run-limited EXE [ARGS...]      the same with the limited linked token
//   bwtest trace-limited EXE [ARGS...]    the same, and reports every process it starts and
//                                         closes its windows (see Trace)
//   bwtest squat-tray-pipe RECORD SECONDS creates the tray's pipe before any tray does and
//                                         appends to RECORD what each client sent it
//   bwtest watch-limited EXE [ARGS...]    the same, but leaves the windows for the test to
//                                         answer (on a real screen)
//   bwtest watch EXE [ARGS...]            the same with this process's own token
//   bwtest watch-end-session LOG SECONDS [MUTEX]
//                                         keeps a hidden top-level window and appends each
//                                         end-of-session message it gets to LOG (and
//                                         whether MUTEX exists when the question comes)
//   bwtest answer-picker FOLDER|cancel    waits for another program's folder picker, selects
//                                         FOLDER in it and presses OK, or cancels it;
//                                         "answered" when it did (see AnswerPicker)
#include <windows.h>
#include <sddl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "trayipc/pipe_names.h"

namespace {

void Ready() {
  std::printf("ready\n");
  std::fflush(stdout);
}

int HoldMutex(const wchar_t* name, int seconds) {
  base::UniqueKernelHandle mutex(::CreateMutexW(nullptr, TRUE, name));
  if (!mutex) return 2;
  Ready();
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  return 0;
}

// Prints whether a mutex of that name exists (one this account may not open counts).
int MutexExists(const wchar_t* name) {
  base::UniqueKernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, name));
  const bool exists = mutex || ::GetLastError() == ERROR_ACCESS_DENIED;
  std::printf("mutex=%s\n", exists ? "exists" : "absent");
  return 0;
}

int HoldDeniedMutex(const wchar_t* name, int seconds) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;GA;;;WD)", SDDL_REVISION_1,
                                                              &descriptor, nullptr))
    return 3;
  base::UniqueLocalMemory descriptor_owner(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  base::UniqueKernelHandle mutex(::CreateMutexW(&attributes, TRUE, name));
  if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) return 2;
  Ready();
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  return 0;
}

int HoldFile(const wchar_t* path, int seconds) {
  base::UniqueFileHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 2;
  Ready();
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  return 0;
}

// What an unprivileged program on the machine would try while the installer writes and
// loads a library: for `seconds`, keep putting `replacement` in place of every file named
// `name` in the folders of `parent` that match `pattern`, by copying over it and by renaming
// a copy onto it. Prints one line for every attempt that worked, then the refusals.
int SwapFiles(const std::wstring& parent, const wchar_t* pattern, const wchar_t* name,
              const wchar_t* replacement, int seconds) {
  Ready();
  const DWORD deadline = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  unsigned long refused = 0;
  while (static_cast<LONG>(deadline - ::GetTickCount()) > 0) {
    WIN32_FIND_DATAW found{};
    base::UniqueFindHandle find(::FindFirstFileW((parent + L"\\" + pattern).c_str(), &found));
    if (!find) continue;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      const std::wstring folder = parent + L"\\" + found.cFileName;
      const std::wstring target = folder + L"\\" + name;
      if (::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      if (::CopyFileW(replacement, target.c_str(), FALSE)) {
        std::printf("replaced-by-copy %ls\n", target.c_str());
      } else {
        ++refused;
      }
      const std::wstring staged = folder + L"\\swap.tmp";
      if (::CopyFileW(replacement, staged.c_str(), FALSE)) {
        if (::MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
          std::printf("replaced-by-rename %ls\n", target.c_str());
        } else {
          ++refused;
          ::DeleteFileW(staged.c_str());
        }
      }
      std::fflush(stdout);
    } while (::FindNextFileW(find.get(), &found));
  }
  std::printf("refused=%lu\n", refused);
  std::fflush(stdout);
  return 0;
}

// Holds the file open without sharing: no other open, delete or rename of it succeeds.
int HoldFileExclusive(const wchar_t* path, int seconds) {
  base::UniqueFileHandle file(::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 2;
  Ready();
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  return 0;
}

// Creates HKLM\`key` in the 32-bit view with a descriptor that denies everyone every
// access, so that no later run can open, write or delete it.
int DenyKey(const wchar_t* key) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;KA;;;WD)", SDDL_REVISION_1,
                                                              &descriptor, nullptr))
    return 3;
  base::UniqueLocalMemory descriptor_owner(descriptor);
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  HKEY created = nullptr;
  DWORD disposition = 0;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_READ | KEY_WOW64_32KEY,
                        &attributes, &created, &disposition) != ERROR_SUCCESS)
    return 2;
  base::UniqueRegKey owner(created);
  if (disposition != REG_CREATED_NEW_KEY) return 4;
  // Set once more on the open key: not every system applies the creation's descriptor.
  HKEY writable = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, WRITE_DAC | KEY_WOW64_32KEY, &writable) == ERROR_SUCCESS) {
    base::UniqueRegKey writable_owner(writable);
    ::RegSetKeySecurity(writable, DACL_SECURITY_INFORMATION, descriptor);
  }
  return 0;
}

int UpdateResource(const wchar_t* exe, const wchar_t* type, int id, const wchar_t* file) {
  std::vector<unsigned char> bytes;
  if (!base::ReadFileBytes(file, &bytes)) return 2;
  HANDLE update = ::BeginUpdateResourceW(exe, FALSE);
  if (!update) return 3;
  // The installer's resources are all in the resource script's language, US English.
  BOOL ok = ::UpdateResourceW(update, type, MAKEINTRESOURCEW(id),
                              MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), bytes.data(),
                              static_cast<DWORD>(bytes.size()));
  if (!::EndUpdateResourceW(update, !ok)) return 4;
  return ok ? 0 : 5;
}

// Quotes an argument by the rules CommandLineToArgvW undoes.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Runs `exe` with the command line `command`, with `token` (null: this process's own),
// and prints its exit code.
int RunAndReport(HANDLE token, const wchar_t* exe, std::wstring command) {
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION process{};
  BOOL created = token ? ::CreateProcessAsUserW(token, exe, &command[0], nullptr, nullptr,
                                                FALSE, 0, nullptr, nullptr, &startup, &process)
                       : ::CreateProcessW(exe, &command[0], nullptr, nullptr, FALSE, 0,
                                          nullptr, nullptr, &startup, &process);
  if (!created) {
    std::printf("create-failed=%lu\n", ::GetLastError());
    return 92;
  }
  base::UniqueKernelHandle process_handle(process.hProcess), thread_handle(process.hThread);
  ::WaitForSingleObject(process_handle.get(), INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process_handle.get(), &code);
  std::printf("exit=%lu\n", code);
  return 0;
}

std::wstring JoinArguments(int argc, wchar_t** argv) {
  std::wstring command = Quoted(argv[0]);
  for (int i = 1; i < argc; ++i) command += L" " + Quoted(argv[i]);
  return command;
}

int RunLimited(int argc, wchar_t** argv) {
  base::UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return 90;
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof(linked), &size))
    return 91;
  base::UniqueKernelHandle limited(linked.LinkedToken);
  return RunAndReport(limited.get(), argv[0], JoinArguments(argc, argv));
}

// The command line of a process that a debug event just announced, read from its
// process parameters (this helper and the programs it traces are 32-bit).
std::wstring CommandLineOf(HANDLE process) {
  using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  struct {
    LONG exit_status;
    DWORD peb;
    ULONG_PTR affinity, priority, id, parent;
  } basic{};
  if (!query || query(process, 0, &basic, sizeof(basic), nullptr) != 0) return L"?";
  DWORD parameters = 0;
  struct {
    USHORT length, maximum;
    DWORD buffer;
  } text{};
  if (!::ReadProcessMemory(process, reinterpret_cast<void*>(basic.peb + 0x10), &parameters,
                           sizeof(parameters), nullptr) ||
      !::ReadProcessMemory(process, reinterpret_cast<void*>(parameters + 0x40), &text,
                           sizeof(text), nullptr))
    return L"?";
  std::wstring line(text.length / sizeof(wchar_t), L'\0');
  if (!line.empty() && !::ReadProcessMemory(process, reinterpret_cast<void*>(text.buffer),
                                            &line[0], text.length, nullptr))
    return L"?";
  return line;
}

struct WindowWatch {
  DWORD process_id;
  std::vector<HWND>* seen;
  bool close;
};

// Every visible top-level window of the traced program is reported once (and closed).
BOOL CALLBACK CloseProgramWindow(HWND window, LPARAM context) {
  auto* watch = reinterpret_cast<WindowWatch*>(context);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != watch->process_id || !::IsWindowVisible(window)) return TRUE;
  for (HWND known : *watch->seen)
    if (known == window) return TRUE;
  watch->seen->push_back(window);
  wchar_t title[256] = {};
  ::GetWindowTextW(window, title, 256);
  std::printf("window=%ls\n", title);
  if (watch->close) ::PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

// Runs the program with the limited linked token as a debugger of it and of every process
// it starts: prints "process=COMMAND LINE" for each one as it is created, "window=TITLE"
// for each window of the program (which is then closed when `close_windows`), and "exit=N"
// when the program ends. The processes it started end with this helper.
// `limited`: with the limited linked token; otherwise with this process's own.
int Trace(int argc, wchar_t** argv, bool limited, bool close_windows) {
  base::UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return 90;
  base::UniqueKernelHandle limited_token;
  if (limited) {
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    if (!::GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof(linked), &size))
      return 91;
    limited_token.reset(linked.LinkedToken);
  }
  std::wstring command = JoinArguments(argc, argv);
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION process{};
  const BOOL created =
      limited ? ::CreateProcessAsUserW(limited_token.get(), argv[0], &command[0], nullptr,
                                       nullptr, FALSE, DEBUG_PROCESS, nullptr, nullptr, &startup,
                                       &process)
              : ::CreateProcessW(argv[0], &command[0], nullptr, nullptr, FALSE, DEBUG_PROCESS,
                                 nullptr, nullptr, &startup, &process);
  if (!created) {
    std::printf("create-failed=%lu\n", ::GetLastError());
    return 92;
  }
  base::UniqueKernelHandle process_handle(process.hProcess), thread_handle(process.hThread);
  std::vector<HWND> windows;
  WindowWatch watch{process.dwProcessId, &windows, close_windows};
  for (;;) {
    DEBUG_EVENT event{};
    if (!::WaitForDebugEvent(&event, 200)) {
      // Between events: the program may be showing a window and waiting for an answer.
      ::EnumWindows(CloseProgramWindow, reinterpret_cast<LPARAM>(&watch));
      std::fflush(stdout);
      continue;
    }
    DWORD answer = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        std::printf("process=%ls\n", CommandLineOf(event.u.CreateProcessInfo.hProcess).c_str());
        if (event.u.CreateProcessInfo.hFile) ::CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) ::CloseHandle(event.u.LoadDll.hFile);
        break;
      case EXCEPTION_DEBUG_EVENT:
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
          answer = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        if (event.dwProcessId == process.dwProcessId) {
          std::printf("exit=%lu\n", event.u.ExitProcess.dwExitCode);
          std::fflush(stdout);
          return 0;
        }
        break;
      default:
        break;
    }
    ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
  }
}

// Appends one line to the file `path` at once: the process may be ended right after.
void AppendLine(const std::wstring& path, const char* line) {
  base::UniqueFileHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  ::WriteFile(file.get(), line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
  ::FlushFileBuffers(file.get());
}

std::wstring& SessionLog() {
  static std::wstring path;
  return path;
}

std::wstring& WatchedMutex() {
  static std::wstring name;
  return name;
}

// What a program with a window hears when Windows ends the session: the question, which it
// answers yes, and the end, each written down as "query-end-session LPARAM" and
// "end-session WPARAM LPARAM".
LRESULT CALLBACK SessionWatchProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  char line[96];
  switch (message) {
    case WM_QUERYENDSESSION:
      std::snprintf(line, sizeof(line), "query-end-session 0x%lx\n",
                    static_cast<unsigned long>(lparam));
      AppendLine(SessionLog(), line);
      if (!WatchedMutex().empty()) {
        base::UniqueKernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, WatchedMutex().c_str()));
        const bool exists = mutex || ::GetLastError() == ERROR_ACCESS_DENIED;
        AppendLine(SessionLog(), exists ? "mutex=exists\n" : "mutex=absent\n");
      }
      return TRUE;
    case WM_ENDSESSION:
      std::snprintf(line, sizeof(line), "end-session %lu 0x%lx\n",
                    static_cast<unsigned long>(wparam), static_cast<unsigned long>(lparam));
      AppendLine(SessionLog(), line);
      return 0;
    case WM_TIMER:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

int WatchEndSession(const wchar_t* log, int seconds, const wchar_t* mutex) {
  SessionLog() = log;
  if (mutex) WatchedMutex() = mutex;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = SessionWatchProc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"BwTestSessionWatch";
  if (!::RegisterClassW(&window_class)) return 2;
  // A top-level window that is never shown: only such windows hear the end of a session
  // (a message-only window does not).
  HWND window = ::CreateWindowExW(0, window_class.lpszClassName, L"session watch",
                                  WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  window_class.hInstance, nullptr);
  if (!window) return 3;
  ::SetTimer(window, 1, static_cast<UINT>(seconds) * 1000, nullptr);
  Ready();
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  ::DestroyWindow(window);
  return 0;
}

struct Squat {
  HANDLE pipe;
  std::wstring record;
};

DWORD WINAPI ServeSquat(void* parameter) {
  const Squat* squat = static_cast<const Squat*>(parameter);
  for (;;) {
    if (!::ConnectNamedPipe(squat->pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED)
      return 1;
    size_t total = 0;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(squat->pipe, buffer, sizeof(buffer), &read, nullptr) && read > 0)
      total += read;
    AppendLine(squat->record, ("client bytes=" + std::to_string(total) + "\r\n").c_str());
    ::DisconnectNamedPipe(squat->pipe);
  }
}

// A program that is not the tray, serving the tray's pipe: every client is taken in and
// listened to until it hangs up; "client bytes=N" records how much it said.
int SquatTrayPipe(const wchar_t* record, int seconds) {
  const std::wstring pipe =
      trayipc::FullPipePath(trayipc::TrayServicePipeName(trayipc::WindowsVolumeSerial()));
  base::UniqueFileHandle first(::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX,
                                                  PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                                  1, 4096, 4096, 0, nullptr));
  if (!first) return 2;
  static Squat squat;
  squat.pipe = first.get();
  squat.record = record;
  base::UniqueKernelHandle server(::CreateThread(nullptr, 0, &ServeSquat, &squat, 0, nullptr));
  if (!server) return 3;
  AppendLine(squat.record, ("squatting " + base::WideToUtf8(pipe) + "\r\n").c_str());
  Ready();
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  // The serving thread may be in a call on the pipe: the process ends around it.
  ::ExitProcess(0);
}

// The folder picker of another process: a visible dialog with a folder tree.
struct PickerSearch {
  DWORD own_process = 0;
  HWND found = nullptr;
};

BOOL CALLBACK FindPicker(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<PickerSearch*>(context);
  wchar_t class_name[16] = {};
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process == search->own_process || !::IsWindowVisible(window) ||
      !::GetClassNameW(window, class_name, 16) || std::wcscmp(class_name, L"#32770") != 0)
    return TRUE;
  if (!::FindWindowExW(window, nullptr, L"SysTreeView32", nullptr)) return TRUE;
  search->found = window;
  return FALSE;
}

// "answered" once the answered picker has gone from the screen.
int PickerGone(HWND picker) {
  for (int tries = 0; tries < 300 && ::IsWindow(picker); ++tries) ::Sleep(100);
  if (::IsWindow(picker)) return 7;
  std::printf("answered\n");
  return 0;
}

// Answers the folder picker as a person does, without the mouse: the picker's own
// "select this folder" message (its text must live in the picker's process), then OK.
// The picker then returns FOLDER exactly as a click on it would.
int AnswerPicker(const wchar_t* folder) {
  PickerSearch search{::GetCurrentProcessId(), nullptr};
  for (int tries = 0; tries < 600 && !search.found; ++tries) {
    ::EnumWindows(FindPicker, reinterpret_cast<LPARAM>(&search));
    if (!search.found) ::Sleep(100);
  }
  if (!search.found) return 2;
  // The tree fills itself while the dialog starts: let it finish its first messages.
  DWORD_PTR ignored = 0;
  if (!::SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored)) return 3;
  if (std::wcscmp(folder, L"cancel") == 0) {
    ::SendMessageTimeoutW(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(search.found, IDCANCEL)),
                          SMTO_NORMAL, 30000, &ignored);
    return PickerGone(search.found);
  }
  DWORD process = 0;
  ::GetWindowThreadProcessId(search.found, &process);
  base::UniqueKernelHandle target(
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process));
  if (!target) return 4;
  const SIZE_T bytes = (std::wcslen(folder) + 1) * sizeof(wchar_t);
  void* remote = ::VirtualAllocEx(target.get(), nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
  if (!remote) return 5;
  SIZE_T written = 0;
  if (!::WriteProcessMemory(target.get(), remote, folder, bytes, &written) || written != bytes)
    return 6;
  ::SendMessageTimeoutW(search.found, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote),
                        SMTO_NORMAL, 30000, &ignored);
  ::SendMessageTimeoutW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(search.found, IDOK)), SMTO_NORMAL,
                        30000, &ignored);
  // The few bytes written stay with the picker's process until it ends.
  return PickerGone(search.found);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 64;
  const std::wstring verb = argv[1];
  if (verb == L"hold-mutex" && argc == 4) return HoldMutex(argv[2], _wtoi(argv[3]));
  if (verb == L"mutex-exists" && argc == 3) return MutexExists(argv[2]);
  if (verb == L"hold-denied-mutex" && argc == 4) return HoldDeniedMutex(argv[2], _wtoi(argv[3]));
  if (verb == L"hold-file" && argc == 4) return HoldFile(argv[2], _wtoi(argv[3]));
  if (verb == L"swap-files" && argc == 7)
    return SwapFiles(argv[2], argv[3], argv[4], argv[5], _wtoi(argv[6]));
  if (verb == L"hold-file-exclusive" && argc == 4) return HoldFileExclusive(argv[2], _wtoi(argv[3]));
  if (verb == L"deny-key" && argc == 3) return DenyKey(argv[2]);
  if (verb == L"set-resource" && argc == 6) return UpdateResource(argv[2], argv[3], _wtoi(argv[4]), argv[5]);
  if (verb == L"run" && argc >= 3) return RunAndReport(nullptr, argv[2], JoinArguments(argc - 2, argv + 2));
  if (verb == L"run-cmdline" && argc == 4)
    return RunAndReport(nullptr, argv[2], Quoted(argv[2]) + L" " + argv[3]);
  if (verb == L"run-limited" && argc >= 3) return RunLimited(argc - 2, argv + 2);
  if (verb == L"trace-limited" && argc >= 3) return Trace(argc - 2, argv + 2, true, true);
  if (verb == L"watch-limited" && argc >= 3) return Trace(argc - 2, argv + 2, true, false);
  if (verb == L"watch" && argc >= 3) return Trace(argc - 2, argv + 2, false, false);
  if (verb == L"watch-end-session" && (argc == 4 || argc == 5))
    return WatchEndSession(argv[2], _wtoi(argv[3]), argc == 5 ? argv[4] : nullptr);
  if (verb == L"squat-tray-pipe" && argc == 4) return SquatTrayPipe(argv[2], _wtoi(argv[3]));
  if (verb == L"answer-picker" && argc == 3) return AnswerPicker(argv[2]);
  std::fwprintf(stderr, L"bwtest: unknown command\n");
  return 64;
}
