#include "engine/close_product.h"

#include <windows.h>
#include <shellapi.h>

#include <utility>
#include <vector>

#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "engine/window_lookup.h"
#include "script/process_ops.h"
#include "system/process_control.h"
#include "system/process_wait.h"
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

// The Run entry starts one or the other by Windows version; both are the tray.
constexpr const wchar_t* kTrayPrograms[] = {L"NvSafeTray.exe", L"TovrenTray.exe"};

constexpr UINT kMonitorIconId = 5769;
// The record size that includes the item GUID, which every supported Windows accepts.
constexpr DWORD kNotifyRecordBytes = 952;
static_assert(sizeof(NOTIFYICONDATAW) >= kNotifyRecordBytes, "notify record too small");

// The programs a wait of the close routine is about, each watched through its process so
// that the wait is over once all of them have gone. A program that cannot be watched gets
// the whole bound.
class ProgramsToWatch {
 public:
  void Add(DWORD process_id) {
    if (process_id == 0) return;
    base::UniqueKernelHandle process = system_info::WatchProcess(process_id);
    // A program that has already gone leaves nothing to wait for.
    if (!process && ::GetLastError() == ERROR_INVALID_PARAMETER) return;
    Add(std::move(process));
  }
  // A handle taken before: empty when the program could not be watched.
  void Add(base::UniqueKernelHandle process) {
    if (process)
      processes_.push_back(std::move(process));
    else
      unwatchable_ = true;
  }
  void AddOwnerOf(HWND window) {
    DWORD id = 0;
    ::GetWindowThreadProcessId(window, &id);
    if (id == 0) unwatchable_ = true;
    Add(id);
  }
  void AddUnwatchable() { unwatchable_ = true; }

  // False when a watched program was still there at the bound.
  bool Wait(DWORD bound_ms) const {
    if (!unwatchable_) return system_info::WaitForProcesses(processes_, bound_ms);
    ::Sleep(bound_ms);
    return true;
  }

 private:
  std::vector<base::UniqueKernelHandle> processes_;
  bool unwatchable_ = false;
};

// The tray closes the monitor windows of every session. Those of this session are
// watched through their programs; a tray program running in another session has
// windows there that cannot be seen from here, so it makes the wait the whole bound.
void WatchWhatTheTrayCloses(ProgramsToWatch* programs) {
  for (HWND monitor : FindWindowsByClass(trayipc::kMonitorWindowClass))
    programs->AddOwnerOf(monitor);
  DWORD own_session = 0;
  if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &own_session)) {
    programs->AddUnwatchable();
    return;
  }
  for (const wchar_t* tray : kTrayPrograms) {
    std::vector<DWORD> ids;
    script::FindAllProcesses(tray, &ids);
    for (DWORD id : ids) {
      DWORD session = 0;
      if (!::ProcessIdToSessionId(id, &session) || session != own_session)
        programs->AddUnwatchable();
    }
  }
}

// Ends the process of that name when it runs; true when it was ended. `ended`, when
// given, watches it go (through a handle taken before, so that it is the same process).
bool EndIfRunning(const wchar_t* exe_name, ProgramsToWatch* ended = nullptr) {
  DWORD id = 0;
  if (!system_info::ScriptProcessTable().Find(exe_name, &id)) return false;
  base::UniqueKernelHandle process = system_info::WatchProcess(id);
  if (!system_info::KillProcess(id)) return false;
  if (ended) ended->Add(std::move(process));
  return true;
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

// The programs asked to close get this long to end, and the programs ended by force this
// long to disappear, before any of their files is replaced.
constexpr DWORD kCloseWaitMs = 1000;
constexpr DWORD kEndWaitMs = 2000;

}  // namespace

void CloseRunningProduct() {
  // Watched before they are asked, so that a program that goes at once is seen going.
  ProgramsToWatch closing;
  WatchWhatTheTrayCloses(&closing);
  const bool tray_asked = trayipc::AskTrayToCloseWindows() == 1;
  if (!tray_asked) closing = ProgramsToWatch();
  EndIfRunning(L"PatchUp.exe");
  for (const CloseRequest& request : kCloseRequests) {
    HWND window = FindWindowByClass(request.window_class, nullptr);
    if (!window) continue;
    closing.AddOwnerOf(window);
    ::PostMessageW(window, WM_CLOSE, 0, request.lparam);
  }
  if (!closing.Wait(kCloseWaitMs))
    base::LogBoundReached(L"the end of the product's programs asked to close; they are ended",
                          std::to_wstring(kCloseWaitMs) + L" ms");

  ProgramsToWatch ended;
  bool any_ended = EndIfRunning(L"NvSafeMain.exe", &ended);
  DeleteMonitorIcon();
  any_ended = EndIfRunning(L"NvSafeTray.exe", &ended) || any_ended;
  if (any_ended && !ended.Wait(kEndWaitMs))
    base::LogBoundReached(L"the end of the product's programs that were ended",
                          std::to_wstring(kEndWaitMs) + L" ms");
}

}  // namespace engine
