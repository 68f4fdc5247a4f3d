// Test helper run inside a Wine prefix by the end-to-end tests:
//   bwtest hold-mutex NAME SECONDS        owns a named mutex ("ready" once it does)
//   bwtest hold-denied-mutex NAME SECONDS the same with a DACL that denies everyone
//                                         access, as a mutex of another account looks
//   bwtest hold-file PATH SECONDS         keeps a file open without delete sharing
//   bwtest set-resource EXE TYPE ID FILE  replaces (or adds) a resource in EXE
//   bwtest run EXE [ARGS...]              runs EXE, waits, and prints "exit=N" with
//                                         the full 32-bit exit code
//   bwtest run-cmdline EXE PARAMETERS     the same with PARAMETERS passed verbatim
//   bwtest run-limited EXE [ARGS...]      the same with the limited linked token
#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/scoped_handle.h"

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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 64;
  const std::wstring verb = argv[1];
  if (verb == L"hold-mutex" && argc == 4) return HoldMutex(argv[2], _wtoi(argv[3]));
  if (verb == L"hold-denied-mutex" && argc == 4) return HoldDeniedMutex(argv[2], _wtoi(argv[3]));
  if (verb == L"hold-file" && argc == 4) return HoldFile(argv[2], _wtoi(argv[3]));
  if (verb == L"set-resource" && argc == 6) return UpdateResource(argv[2], argv[3], _wtoi(argv[4]), argv[5]);
  if (verb == L"run" && argc >= 3) return RunAndReport(nullptr, argv[2], JoinArguments(argc - 2, argv + 2));
  if (verb == L"run-cmdline" && argc == 4)
    return RunAndReport(nullptr, argv[2], Quoted(argv[2]) + L" " + argv[3]);
  if (verb == L"run-limited" && argc >= 3) return RunLimited(argc - 2, argv + 2);
  std::fwprintf(stderr, L"bwtest: unknown command\n");
  return 64;
}
