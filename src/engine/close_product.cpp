#include "engine/close_product.h"

#include <windows.h>
#include <shellapi.h>

#include <utility>
#include <vector>

#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "engine/window_lookup.h"
#include "system/process_control.h"
#include "trayipc/tray_requests.h"

namespace engine {
namespace {

struct CloseRequest {
  const wchar_t* window_class;
  LPARAM lparam;
};

// The downloader tells a close request from the installer by lParam 1.
const CloseRequest kCloseRequests[] = {
    {L"VantorFEEDCLASSClass", 0},
    {L"VantorGlobewardClass", 0},
    {L"VantorLiveUpdateDownloader", 1},
    {L"VantorGlobewardDirozOdav", 0},
};

constexpr UINT kMonitorIconId = 5769;
// The record size that includes the item GUID, which every supported Windows accepts.
constexpr DWORD kNotifyRecordBytes = 952;
static_assert(sizeof(NOTIFYICONDATAW) >= kNotifyRecordBytes, "notify record too small");

// Ends the process of that name when it runs; true when it was ended.
bool EndIfRunning(const wchar_t* exe_name) {
  DWORD id = 0;
  if (!system_info::ScriptProcessTable().Find(exe_name, &id)) return false;
  return system_info::KillProcess(id);
}

// An ended monitor cannot take its icon away itself; without this it lingers until the
// mouse passes over it.
void DeleteMonitorIcon() {
  HWND monitor = FindWindowByClass(trayipc::kMonitorWindowClass, nullptr);
  if (!monitor) return;
  NOTIFYICONDATAW record{};
  record.cbSize = kNotifyRecordBytes;
  record.hWnd = monitor;
  record.uID = kMonitorIconId;
  ::Shell_NotifyIconW(NIM_DELETE, &record);
}

constexpr DWORD kCloseWaitMs = 1000;

// The programs whose windows were asked to close get their second to end. The wait is
// over sooner only when each of them has ended; a tray that was asked closes windows
// the installer cannot watch, so it gets the whole second.
void WaitForClosedPrograms(const std::vector<HWND>& windows, bool tray_asked) {
  if (tray_asked) {
    ::Sleep(kCloseWaitMs);
    return;
  }
  std::vector<base::UniqueKernelHandle> programs;
  for (HWND window : windows) {
    DWORD id = 0;
    ::GetWindowThreadProcessId(window, &id);
    base::UniqueKernelHandle program(id ? ::OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr);
    // A program that cannot be watched is waited for as long as the bound allows.
    if (!program) {
      ::Sleep(kCloseWaitMs);
      return;
    }
    programs.push_back(std::move(program));
  }
  const DWORD started = ::GetTickCount();
  for (const base::UniqueKernelHandle& program : programs) {
    const DWORD spent = ::GetTickCount() - started;
    if (spent >= kCloseWaitMs ||
        ::WaitForSingleObject(program.get(), kCloseWaitMs - spent) == WAIT_TIMEOUT) {
      base::LogBoundReached(L"the end of the product's programs asked to close; they are ended",
                            std::to_wstring(kCloseWaitMs) + L" ms");
      return;
    }
  }
}

}  // namespace

void CloseRunningProduct() {
  const bool tray_asked = trayipc::AskTrayToCloseWindows() == 1;
  EndIfRunning(L"PatchUp.exe");
  std::vector<HWND> asked;
  for (const CloseRequest& request : kCloseRequests) {
    if (HWND window = PostToWindowClass(request.window_class, WM_CLOSE, 0, request.lparam))
      asked.push_back(window);
  }
  WaitForClosedPrograms(asked, tray_asked);

  bool ended = EndIfRunning(L"NvSafeMain.exe");
  DeleteMonitorIcon();
  ended = EndIfRunning(L"NvSafeTray.exe") || ended;
  if (ended) ::Sleep(2000);
}

}  // namespace engine
