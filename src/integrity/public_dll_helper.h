// Wrappers through which the installer reaches the suite's libraries: each loads its
// library at most once (trusted loading only), lets it fill a table of function
// addresses through its "InitLibs" export and keeps its "CreateObject" export.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "base/scoped_handle.h"
#include "integrity/signature_object.h"

namespace integrity {

class TovrenPublicDLLHelper {
 public:
  static constexpr DWORD kTableSize = 256;

  TovrenPublicDLLHelper();
  virtual ~TovrenPublicDLLHelper();
  TovrenPublicDLLHelper(const TovrenPublicDLLHelper&) = delete;
  TovrenPublicDLLHelper& operator=(const TovrenPublicDLLHelper&) = delete;

  // Loads and initialises the library at `path`; true when it is ready.
  bool Load(const std::wstring& path);
  // The result of the first Load; later calls, from any thread, do not load again.
  bool EnsureLoaded(const std::wstring& path);
  // Whether a load was attempted and succeeded.
  bool loaded() const { return attempted_.load(std::memory_order_acquire) && result_; }

  // The table entry, or null when nothing is loaded or the index is not below the size
  // the library reported.
  void* GetFunction(DWORD index) const;
  CreateObjectFn create_object() const { return create_object_; }

 private:
  using InitLibsFn = int(WINAPI*)(DWORD* block);

  base::UniqueModule module_;
  CreateObjectFn create_object_ = nullptr;
  // The library receives the size's address: the table follows it directly.
  struct {
    DWORD size = kTableSize;
    void* table[kTableSize] = {};
  } block_;
  CRITICAL_SECTION lock_;
  std::atomic<bool> attempted_{false};
  bool result_ = false;
};

// The suite's base library: its file trust check and its signature object.
class TovrenBaseExportFuncs : public TovrenPublicDLLHelper {
 public:
  static constexpr DWORD kCheckFileTrust = 10;

  // Entry 10 of the table; when the library has none, its signature object answers.
  // `kind` receives 1, 3 or 4 for the reason a file is trusted, -1 when it is not.
  bool CheckFileTrust(const std::wstring& path, int* kind) const;
};

// The process-wide base library wrapper (loaded by start-up from the staging folder).
TovrenBaseExportFuncs& BaseLibrary();

}  // namespace integrity
