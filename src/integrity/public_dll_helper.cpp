#include "integrity/public_dll_helper.h"

#include "base/com_ptr.h"
#include "integrity/trusted_loader.h"

namespace integrity {
namespace {

DWORD Nibble(DWORD value, int shift) { return value >> shift & 0xF; }

// What the signature object's status properties say, tested in this order.
int TrustKindFromSignatureObject(CreateObjectFn create_object, const std::wstring& path) {
  if (!create_object) return -1;
  base::ComPtr<ISignatureObject> object;
  if (FAILED(create_object(&kIidSignatureObject, object.put_void())) || !object) return -1;
  int kind = -1;
  DWORD value = 0;
  if (SUCCEEDED(object->Open(path.c_str(), 0))) {
    if (SUCCEEDED(object->GetStatus(4, &value)) &&
        (Nibble(value, 12) == 2 || Nibble(value, 12) == 3)) {
      kind = 1;
    } else if (SUCCEEDED(object->GetStatus(5, &value)) && Nibble(value, 16) == 3) {
      kind = 4;
    } else if (SUCCEEDED(object->GetStatus(3, &value)) && Nibble(value, 8) == 3) {
      kind = 3;
    }
    object->Close();
  }
  return kind;
}

}  // namespace

TovrenPublicDLLHelper::TovrenPublicDLLHelper() { ::InitializeCriticalSection(&lock_); }

TovrenPublicDLLHelper::~TovrenPublicDLLHelper() { ::DeleteCriticalSection(&lock_); }

bool TovrenPublicDLLHelper::Load(const std::wstring& path) {
  // The module stays local until initialisation has succeeded, so a failed first load leaves
  // module_ empty and GetFunction returns null.
  base::UniqueModule module(TrustedLoadLibrary(path));
  if (!module) return false;
  auto init = reinterpret_cast<InitLibsFn>(
      reinterpret_cast<void*>(::GetProcAddress(module.get(), "InitLibs")));
  auto create = reinterpret_cast<CreateObjectFn>(
      reinterpret_cast<void*>(::GetProcAddress(module.get(), "CreateObject")));
  if (!init && !create) return false;
  if (init) {
    // The size goes in as the table's capacity and comes back as the library's count. Clearing the
    // table first makes entries that the library leaves alone read as null.
    block_.size = kTableSize;
    for (void*& entry : block_.table) entry = nullptr;
    if (init(&block_.size) != 0) {
      block_.size = 0;
      return false;
    }
    // GetFunction checks an index against this size only, so a larger reported count must not
    // reach it.
    if (block_.size > kTableSize) block_.size = kTableSize;
  } else {
    block_.size = 0;
  }
  create_object_ = create;
  module_ = std::move(module);
  return true;
}

bool TovrenPublicDLLHelper::EnsureLoaded(const std::wstring& path) {
  bool attempted_now = false;
  return EnsureLoaded(path, &attempted_now);
}

bool TovrenPublicDLLHelper::EnsureLoaded(const std::wstring& path, bool* attempted_now) {
  *attempted_now = false;
  // The acquire load pairs with the release store below: a thread that sees true also sees result_
  // and what Load wrote, without taking the lock.
  if (attempted_.load(std::memory_order_acquire)) return result_;
  ::EnterCriticalSection(&lock_);
  // Another thread may have finished loading while this one waited. The lock already orders the
  // accesses, so a relaxed load is enough.
  if (!attempted_.load(std::memory_order_relaxed)) {
    result_ = Load(path);
    *attempted_now = true;
    attempted_.store(true, std::memory_order_release);
  }
  ::LeaveCriticalSection(&lock_);
  return result_;
}

void* TovrenPublicDLLHelper::GetFunction(DWORD index) const {
  if (!module_ || index >= block_.size) return nullptr;
  return block_.table[index];
}

bool TovrenBaseExportFuncs::CheckFileTrust(const std::wstring& path, int* kind) const {
  using CheckFileTrustFn = BOOL(WINAPI*)(const wchar_t* path, int* kind);
  int found = -1;
  bool trusted = false;
  // The signature object is a fallback for a missing entry only; an entry that answers no is
  // final.
  if (auto check = reinterpret_cast<CheckFileTrustFn>(GetFunction(kCheckFileTrust))) {
    trusted = check(path.c_str(), &found) != FALSE;
  } else {
    found = TrustKindFromSignatureObject(create_object(), path);
    trusted = found != -1;
  }
  if (kind) *kind = trusted ? found : -1;
  return trusted;
}

bool TovrenBaseExportFuncs::GetWindowsVersion(OSVERSIONINFOEXW* info) const {
  using GetWindowsVersionFn = BOOL(WINAPI*)(OSVERSIONINFOEXW* info, void* reserved);
  auto query = reinterpret_cast<GetWindowsVersionFn>(GetFunction(kGetWindowsVersion));
  return query && info && query(info, nullptr) != FALSE;
}

bool TovrenBaseExportFuncs::EnsureLoadedFromProductFolder(const std::wstring& product_folder) {
  std::wstring path = product_folder;
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  bool attempted_now = false;
  const bool loaded_now = EnsureLoaded(path + kBaseLibraryName, &attempted_now);
  // Set only when this call made the attempt. If an earlier call did, available() depends on
  // loaded() alone.
  if (attempted_now) product_folder_attempt_.store(true, std::memory_order_release);
  return loaded_now;
}

bool TovrenUtilExportFuncs::ShellOpen(HWND window, const wchar_t* verb, const std::wstring& file,
                                      const wchar_t* parameters, const wchar_t* folder,
                                      int show) const {
  using ShellOpenFn = BOOL(WINAPI*)(HWND window, const wchar_t* verb, const wchar_t* file,
                                    const wchar_t* parameters, const wchar_t* folder, int show);
  auto open = reinterpret_cast<ShellOpenFn>(GetFunction(kShellOpen));
  return open && open(window, verb, file.c_str(), parameters, folder, show) != FALSE;
}

// The local static is constructed on the first call, and the language makes that initialisation
// thread-safe.
TovrenBaseExportFuncs& BaseLibrary() {
  static TovrenBaseExportFuncs library;
  return library;
}

}  // namespace integrity
