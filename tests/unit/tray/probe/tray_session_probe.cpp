// Drives the installer's tray session the way the install worker does before it
// replaces the product's files, for the end-to-end tests:
//   tray_session_probe [trust=FOLDER] [stop] [close]...
// makes the requests in the given order (default: close). Only a tray program that
// serves from FOLDER is talked to, as the installer talks only to the tray of its
// install folder (the probe has no trust check of its own to add).
// Prints one "<request>=<result>" line per request; the exit code is the result of the
// last request plus 10 (so that -4 and 0 stay apart from a crash).
#include <cstdio>
#include <cwchar>
#include <string>

#include "base/strings.h"

#include "trayipc/tray_client.h"
#include "trayipc/tray_requests.h"
#include "trayipc/tray_session.h"

int wmain(int argc, wchar_t** argv) {
  trayipc::TraySession::Prepare();
  trayipc::TraySession::Start();
  int first = 1;
  std::wstring trusted_folder;
  if (argc > 1 && std::wcsncmp(argv[1], L"trust=", 6) == 0) {
    trusted_folder = argv[1] + 6;
    if (!trusted_folder.empty() && trusted_folder.back() != L'\\') trusted_folder += L'\\';
    first = 2;
  }
  trayipc::TrayClient::SetServerCheck([trusted_folder](const std::wstring& image) {
    return !trusted_folder.empty() && image.size() > trusted_folder.size() &&
           base::EqualsNoCase(image.substr(0, trusted_folder.size()), trusted_folder) &&
           image.find(L'\\', trusted_folder.size()) == std::wstring::npos;
  });
  int result = 0;
  for (int i = first; i < argc || i == first; ++i) {
    const wchar_t* request = i < argc ? argv[i] : L"close";
    if (std::wcscmp(request, L"stop") == 0) {
      result = trayipc::StopTrayService();
    } else {
      result = trayipc::AskTrayToCloseWindows();
    }
    std::printf("%ls=%d\n", request, result);
    std::fflush(stdout);
  }
  trayipc::TraySession::Stop();
  trayipc::TraySession::Release();
  if (trayipc::TrayClient::Exists()) trayipc::TrayClient::Close();
  return result + 10;
}
