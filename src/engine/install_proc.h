// The install worker: owns the work folder, unpacks the payload into it and runs the
// fixed installation sequence. It reports progress only by posted messages and leaves
// its outcome in `status`.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/scoped_handle.h"
#include "base/status_codes.h"
#include "data/extract_callback.h"
#include "engine/silent_notice.h"
#include "engine/worker_thread.h"

namespace engine {

// The control id of the progress notification posted to the notify window.
constexpr WORD kProgressCommand = 0xFFFF;
// The command the main window posts to start the installation (lParam: the folder).
constexpr WORD kStartInstallCommand = 1;

// "Tovren_install_<local time as %Y%m%d%H%M%S>_<tick count>": the work folder's name.
std::wstring WorkFolderName();

class CInstallProc : public CSomWorkerThread<CInstallProc>, public data::IExtractCallback {
 public:
  CInstallProc();
  ~CInstallProc() override;

  // Interactive road: the folder is handed to the worker thread, which installs there
  // and posts progress to `notify_window`. Called once per run. False when the worker's
  // thread or window is not there (nothing is installed then).
  bool StartInstall(HWND notify_window, const std::wstring& folder);
  // Silent road: unpacks and installs on a thread of its own while this thread pumps
  // `notice`. True when `status` is 0; a run that could not start (no install folder,
  // notice window or thread) sets kStatusSilentStartFailed.
  bool RunSilent(ISilentNotice& notice);
  // Deletes the work folder, scheduling what is still in use for the next boot. Until
  // then the worker holds it as in use (system_info::HoldRunFolder).
  void RemoveWorkFolder();

  bool ProcessWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                            LRESULT* result) override;

  // IExtractCallback
  void OnExtractBegin(const std::wstring& archive_path, const std::wstring& output_folder) override;
  int OnExtractItem(uint32_t index, uint32_t count, const std::wstring& path, bool is_folder,
                    const FILETIME* modified) override;
  void OnItemExtracted(uint32_t index, uint32_t count, const std::wstring& path,
                       bool is_folder, const uint32_t* crc) override;
  void OnExtractEnd(bool success) override;

  int status = base::kStatusOk;
  std::wstring work_dir;  // with a trailing backslash
  std::wstring install_dir;
  std::vector<std::wstring> files;  // relative paths of the unpacked files, archive order
  // The archive's CRC-32 of each of `files` (same order); empty where the archive has none.
  std::vector<std::optional<uint32_t>> file_crcs;

 private:
  void ChooseWorkFolder();
  // Waits until the worker window exists; false when its thread ended (or never started)
  // without one.
  bool WaitForWindow();
  void UnpackPayload();
  bool RunSequence();
  // Puts unpacked file `index` into the install folder (moved when `move` allows it and
  // it can be, else copied); records a missing, changed or unplaced file in `status`.
  void DeployUnpackedFile(size_t index, const std::wstring& unpacked, bool move);
  void Progress(int position);
  void OnInstallSucceeded();
  static unsigned __stdcall SilentThread(void* self);

  HWND notify_window_ = nullptr;
  bool library_loaded_ = false;
  base::UniqueKernelHandle window_ready_;
  HWND silent_notice_window_ = nullptr;
  base::UniqueFileHandle work_dir_hold_;
};

// The one global worker of the interactive road, created with its thread on first use.
CInstallProc* GetInstallProc();

}  // namespace engine
