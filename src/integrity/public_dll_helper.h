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
  // The same; `attempted_now` tells whether this call was the one that tried to load.
  bool EnsureLoaded(const std::wstring& path, bool* attempted_now);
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

constexpr wchar_t kBaseLibraryName[] = L"Tovrenbase.dll";
constexpr wchar_t kUtilLibraryName[] = L"Tovrenutil.dll";

// The suite's base library: its file trust check, its Windows version query and its
// signature object.
class TovrenBaseExportFuncs : public TovrenPublicDLLHelper {
 public:
  static constexpr DWORD kCheckFileTrust = 10;
  static constexpr DWORD kGetWindowsVersion = 11;

  // Entry 10 of the table; when the library has none, its signature object answers.
  // `kind` receives 1, 3 or 4 for the reason a file is trusted, -1 when it is not.
  bool CheckFileTrust(const std::wstring& path, int* kind) const;
  // Entry 11: the Windows version as the suite sees it; false without the entry or when
  // the library's call fails.
  bool GetWindowsVersion(OSVERSIONINFOEXW* info) const;

  // Loads "Tovrenbase.dll" from `product_folder` unless a load was attempted before
  // (start-up tries the staging folder's copy first); the first attempt's outcome.
  bool EnsureLoadedFromProductFolder(const std::wstring& product_folder);
  // Whether the library counts as there: loaded, or its first load attempt was the one
  // from the product folder, whatever that attempt's outcome.
  bool available() const {
    return loaded() || product_folder_attempt_.load(std::memory_order_acquire);
  }

 private:
  std::atomic<bool> product_folder_attempt_{false};
};

// The suite's utility library: its shell-open entry.
class TovrenUtilExportFuncs : public TovrenPublicDLLHelper {
 public:
  static constexpr DWORD kShellOpen = 3;

  // Entry 3: opens `file` through the shell as ShellExecute would; false without the
  // entry or when the library reports a failure.
  bool ShellOpen(HWND window, const wchar_t* verb, const std::wstring& file,
                 const wchar_t* parameters, const wchar_t* folder, int show) const;
};

// The suite's configuration library. Nothing of the installer calls into it.
class TovrenConfExportFuncs : public TovrenPublicDLLHelper {};

// The process-wide wrapper of the base library, which start-up loads from the staging
// folder. The utility and configuration libraries are loaded by whoever needs them.
TovrenBaseExportFuncs& BaseLibrary();

}  // namespace integrity
