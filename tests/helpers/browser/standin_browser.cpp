// A stand-in browser: appends the integrity level it runs at and its command line to
// "<its own path>.log", then ends, or, with "--linger" anywhere on its command line, stays
// until it is ended (a browser that is already running).
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/files.h"
#include "base/scoped_handle.h"

namespace {

// The RID of the token's mandatory label (0x2000 medium, 0x3000 high); 0 when unknown.
DWORD IntegrityLevel() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return 0;
  base::UniqueKernelHandle token(raw);
  unsigned char buffer[128] = {};
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), TokenIntegrityLevel, buffer, sizeof(buffer), &size))
    return 0;
  PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer)->Label.Sid;
  return *::GetSidSubAuthority(sid, *::GetSidSubAuthorityCount(sid) - 1);
}

void Record(const std::wstring& line) {
  const std::wstring log = base::ModulePath() + L".log";
  base::UniqueFileHandle file(::CreateFileW(log.c_str(), FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(size > 0 ? size - 1 : 0, '\0');
  if (size > 1)
    ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &utf8[0], size, nullptr, nullptr);
  utf8 += "\n";
  DWORD written = 0;
  ::WriteFile(file.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  const std::wstring command_line = ::GetCommandLineW();
  if (command_line.find(L"--linger") != std::wstring::npos) {
    ::Sleep(INFINITE);
    return 0;
  }
  wchar_t level[16];
  std::swprintf(level, 16, L"%04lx", static_cast<unsigned long>(IntegrityLevel()));
  Record(std::wstring(level) + L" " + command_line);
  return 0;
}
