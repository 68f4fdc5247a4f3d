#include "engine/install_proc.h"

#include <process.h>

#include <new>
#include <utility>

#include "data/lang_config.h"
#include "data/payload.h"
#include "script/shell.h"
#include "system/protected_folder.h"

namespace engine {

CInstallProc::CInstallProc(WorkFolder work)
    : status(work.status),
      work_dir(std::move(work.path)),
      window_ready_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  // From its making to its removal no later run takes it for a leftover.
  if (status == base::kStatusOk) work_dir_hold_ = system_info::HoldRunFolder(work_dir);
}

CInstallProc::~CInstallProc() { StopThread(INFINITE); }

const std::wstring& CInstallProc::install_dir() { return data::LangConfig().install_dir; }

bool CInstallProc::WaitForWindow() {
  const HANDLE waits[] = {window_ready_.get(), thread()};
  if (!waits[0] || !waits[1]) return false;
  // A thread that ends first never made its window; when both are signalled the window
  // came first, but may be gone already.
  return ::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 && window();
}

bool CInstallProc::StartInstall(HWND notify_window) {
  if (install_dir().empty()) return false;
  notify_window_ = notify_window;
  if (!WaitForWindow()) return false;
  return ::PostMessageW(window(), WM_COMMAND, kStartInstallCommand, 0) != FALSE;
}

bool CInstallProc::ProcessWindowMessage(HWND, UINT message, WPARAM wparam, LPARAM,
                                        LRESULT* result) {
  if (message == WM_CREATE) {
    ::SetEvent(window_ready_.get());
    if (status == base::kStatusOk) UnpackPayload();
    *result = 0;
    return true;
  }
  if (message == WM_COMMAND && LOWORD(wparam) == kStartInstallCommand) {
    RunSequence();
    *result = 0;
    return true;
  }
  return false;
}

void CInstallProc::UnpackPayload() {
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
  files.push_back(path);
  file_crcs.push_back(crc ? std::optional<uint32_t>(*crc) : std::nullopt);
}

void CInstallProc::OnExtractEnd(bool) {}

unsigned __stdcall CInstallProc::SilentThread(void* parameter) {
  auto* self = static_cast<CInstallProc*>(parameter);
  if (self->status == base::kStatusOk) self->UnpackPayload();
  self->RunSequence();
  ::PostMessageW(self->silent_notice_window_, kSilentInstallDone, 0, 0);
  return 0;
}

bool CInstallProc::RunSilent(ISilentNotice& notice) {
  // Without a folder, the window or the thread nothing is installed: the caller and the
  // deployment tool behind it must not read that as a success.
  if (install_dir().empty() || !notice.Create()) {
    status = base::kStatusSilentStartFailed;
    return false;
  }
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
  script::CShell shell(install_dir());
  shell.DeleteTree(work_dir, true);
}

void CInstallProc::Progress(int position) {
  if (position <= progress_max_) return;
  progress_max_ = position;
  if (notify_window_) {
    ::PostMessageW(notify_window_, WM_COMMAND, MAKEWPARAM(kProgressCommand, 0),
                   MAKELPARAM(position, 100));
  }
}

CInstallProc* GetInstallProc() {
  static CInstallProc* worker = [] {
    auto* created = new (std::nothrow) CInstallProc(ChooseWorkFolder());
    if (!created) ::ExitProcess(base::kExitNoWorker);
    created->StartThread();
    return created;
  }();
  return worker;
}

}  // namespace engine
