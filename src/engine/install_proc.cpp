#include "engine/install_proc.h"

#include <process.h>

#include <ctime>
#include <new>

#include "base/files.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "data/payload.h"
#include "engine/folder_check.h"
#include "engine/run_flags.h"
#include "script/shell.h"
#include "system/protected_folder.h"

namespace engine {

// "Tovren_install_%s_%d" from the local time and the tick count.
std::wstring WorkFolderName() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  wchar_t stamp[32];
  std::wcsftime(stamp, 32, L"%Y%m%d%H%M%S", &local);
  // The stamp takes 14 digits of the 32 characters. The tick count keeps runs within the same
  // second apart; as a signed number it turns negative after about 25 days of uptime, and a minus
  // sign is still valid in a folder name.
  return base::Format(L"Tovren_install_%s_%d", stamp, static_cast<int>(::GetTickCount()));
}

namespace {

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH];
  DWORD n = ::GetTempPathW(MAX_PATH, buffer);
  // When the buffer is too small GetTempPathW returns the size it needs, so a result of MAX_PATH
  // or more is no path. A good result ends with a backslash, which is why callers append the name
  // directly.
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

}  // namespace

CInstallProc::CInstallProc() : window_ready_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  ChooseWorkFolder();
  // From its making to its removal no later run takes it for a leftover.
  if (status == base::kStatusOk) work_dir_hold_ = system_info::HoldRunFolder(work_dir);
}

CInstallProc::~CInstallProc() { StopThread(INFINITE); }

void CInstallProc::ChooseWorkFolder() {
  const std::wstring name = WorkFolderName() + L"\\";
  // If no folder passes, the status tells why the temporary folder failed, not why the last drive
  // did; without a temporary folder it stays kStatusNoWorkFolder.
  int first_result = base::kStatusNoWorkFolder;
  const std::wstring temp = TempFolder();
  if (!temp.empty()) {
    first_result = CheckFolder(temp + name);
    if (first_result == 0) {
      work_dir = temp + name;
      status = base::kStatusOk;
      return;
    }
  }

  data::CLangConfig& config = data::LangConfig();
  // A silent run with a given folder tries only that folder's drive as a fallback, never the
  // others.
  if (engine::Flags().silent && config.path_given) {
    if (!config.install_dir.empty()) {
      std::wstring candidate = std::wstring(1, config.install_dir[0]) + L":\\" + name;
      if (CheckFolder(candidate) == 0) {
        work_dir = candidate;
        status = base::kStatusOk;
        return;
      }
    }
  } else {
    // CheckFolder creates the folder it tests, so the search stops at the first letter that
    // passes.
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
      std::wstring candidate = std::wstring(1, letter) + L":\\" + name;
      if (CheckFolder(candidate) != 0) continue;
      work_dir = candidate;
      status = base::kStatusOk;
      // A new product then installs on the drive that could hold the work folder; an
      // installed product stays in its folder.
      if (engine::Flags().silent && !config.installed && !config.install_dir.empty()) {
        std::wstring moved = config.install_dir;
        // Only the letter changes: "C:\Apps\X" becomes "D:\Apps\X" when the work folder went to D.
        moved[0] = letter;
        config.SetInstallDir(moved, false);
      }
      return;
    }
  }
  status = first_result;
}

bool CInstallProc::WaitForWindow() {
  const HANDLE waits[] = {window_ready_.get(), thread()};
  if (!waits[0] || !waits[1]) return false;
  // A thread that ends first never made its window; when both are signalled the window
  // came first, but may be gone already.
  return ::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 && window();
}

bool CInstallProc::StartInstall(HWND notify_window, const std::wstring& folder) {
  if (folder.empty()) return false;
  notify_window_ = notify_window;
  if (!WaitForWindow()) return false;
  // 2000 zeroed bytes hold 1000 characters, so the 259 copied at most are still followed by a
  // null. A longer folder is cut.
  auto* block = static_cast<wchar_t*>(::HeapAlloc(::GetProcessHeap(), HEAP_ZERO_MEMORY, 2000));
  if (!block) return false;
  folder.copy(block, folder.size() < 259 ? folder.size() : 259);
  // Once posted, the block belongs to the window's thread, which frees it; it is freed here only
  // when the post fails.
  if (!::PostMessageW(window(), WM_COMMAND, kStartInstallCommand,
                      reinterpret_cast<LPARAM>(block))) {
    ::HeapFree(::GetProcessHeap(), 0, block);
    return false;
  }
  return true;
}

bool CInstallProc::ProcessWindowMessage(HWND, UINT message, WPARAM wparam, LPARAM lparam,
                                        LRESULT* result) {
  if (message == WM_CREATE) {
    ::SetEvent(window_ready_.get());
    // StartInstall may already post its command while this unpacks; the command waits in the
    // thread's queue, so the sequence finds the files in place.
    if (status == base::kStatusOk) UnpackPayload();
    *result = 0;
    return true;
  }
  if (message == WM_COMMAND && LOWORD(wparam) == kStartInstallCommand && lparam) {
    auto* block = reinterpret_cast<wchar_t*>(lparam);
    install_dir = block;
    ::HeapFree(::GetProcessHeap(), 0, block);
    RunSequence();
    *result = 0;
    return true;
  }
  return false;
}

void CInstallProc::UnpackPayload() {
  // OnItemExtracted refills both lists during the call below, so they must start empty.
  files.clear();
  file_crcs.clear();
  int unpacked = data::UnpackPayload(work_dir, &library_loaded_, this);
  if (unpacked != 0) status = unpacked;
}

void CInstallProc::OnExtractBegin(const std::wstring&, const std::wstring&) {}

int CInstallProc::OnExtractItem(uint32_t, uint32_t, const std::wstring&, bool, const FILETIME*) {
  return data::kExtractItem;
}

void CInstallProc::OnItemExtracted(uint32_t, uint32_t, const std::wstring& path, bool is_folder,
                                   const uint32_t* crc) {
  if (is_folder) return;
  // Both lists grow together, so that the same index means the same file; an item without a
  // checksum adds an empty entry.
  files.push_back(path);
  file_crcs.push_back(crc ? std::optional<uint32_t>(*crc) : std::nullopt);
}

void CInstallProc::OnExtractEnd(bool) {}

unsigned __stdcall CInstallProc::SilentThread(void* parameter) {
  auto* self = static_cast<CInstallProc*>(parameter);
  if (self->status == base::kStatusOk) self->UnpackPayload();
  // The end is posted after a failure too, because RunSilent stays in its loop until then.
  self->RunSequence();
  ::PostMessageW(self->silent_notice_window_, kSilentInstallDone, 0, 0);
  return 0;
}

bool CInstallProc::RunSilent(ISilentNotice& notice) {
  install_dir = data::LangConfig().install_dir;
  // Without a folder, the window or the thread nothing is installed: the caller and the
  // deployment tool behind it must not read that as a success.
  if (install_dir.empty() || !notice.Create()) {
    status = base::kStatusSilentStartFailed;
    return false;
  }
  // Must be set before the thread starts, as the thread posts its end to this window.
  silent_notice_window_ = notice.window();
  uintptr_t thread = _beginthreadex(nullptr, 0, &CInstallProc::SilentThread, this, 0, nullptr);
  if (!thread) {
    status = base::kStatusSilentStartFailed;
    return false;
  }
  base::UniqueKernelHandle thread_handle(reinterpret_cast<HANDLE>(thread));
  notice.RunLoop();
  // The loop ends only after the thread posted its end; let it return before the
  // worker goes away.
  ::WaitForSingleObject(thread_handle.get(), INFINITE);
  return status == base::kStatusOk;
}

void CInstallProc::RemoveWorkFolder() {
  work_dir_hold_.reset();
  if (work_dir.empty()) return;
  script::CShell shell(install_dir);
  shell.DeleteTree(work_dir, true);
}

void CInstallProc::Progress(int position) {
  static int progress_max = 0;  // written only by the thread that runs the sequence
  // Progress only moves forward: after 40, a later 35 or a second 40 posts nothing.
  if (position <= progress_max) return;
  progress_max = position;
  if (notify_window_) {
    ::PostMessageW(notify_window_, WM_COMMAND, MAKEWPARAM(kProgressCommand, 0),
                   MAKELPARAM(position, 100));
  }
}

CInstallProc* GetInstallProc() {
  // Made on the first call and never deleted. The thread starts only after the constructor has
  // settled the work folder and the status it reads.
  static CInstallProc* worker = [] {
    auto* created = new (std::nothrow) CInstallProc();
    if (!created) ::ExitProcess(base::kExitNoWorker);
    created->StartThread();
    return created;
  }();
  return worker;
}

}  // namespace engine
