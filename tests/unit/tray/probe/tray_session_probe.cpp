// Drives the installer's tray session the way the install worker does before it
// replaces the product's files, for the end-to-end tests:
//   tray_session_probe [stop] [close]...   requests in the given order (default: close)
// Prints one "<request>=<result>" line per request; the exit code is the result of the
// last request plus 10 (so that -4 and 0 stay apart from a crash).
#include <cstdio>
#include <cwchar>

#include "trayipc/tray_client.h"
#include "trayipc/tray_requests.h"
#include "trayipc/tray_session.h"

int wmain(int argc, wchar_t** argv) {
  trayipc::TraySession::Prepare();
  trayipc::TraySession::Start();
  int result = 0;
  for (int i = 1; i < argc || i == 1; ++i) {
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
