// Move-only owners for Win32 handles. Each owner frees its handle exactly once;
// the traits say what "no handle" looks like and how a handle is released. Releasing a
// handle keeps the thread's last error, so a failure stays readable after its owner has
// cleaned up.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <utility>

namespace base {

template <typename Traits>
class UniqueHandle {
 public:
  using pointer = typename Traits::pointer;

  UniqueHandle() noexcept = default;
  // Takes ownership, and also accepts the "none" value, so the result of a failed call can be
  // wrapped directly and tested afterwards.
  explicit UniqueHandle(pointer value) noexcept : value_(value) {}
  ~UniqueHandle() { reset(); }

  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // The source is emptied before reset closes the handle held here, so two owners never share
    // one handle.
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  pointer get() const noexcept { return value_; }
  bool valid() const noexcept { return value_ != Traits::invalid(); }
  explicit operator bool() const noexcept { return valid(); }

  pointer release() noexcept { return std::exchange(value_, Traits::invalid()); }
  void reset(pointer value = Traits::invalid()) noexcept {
    pointer old = std::exchange(value_, value);
    if (old == Traits::invalid()) return;
    const DWORD error = ::GetLastError();
    Traits::close(old);
    ::SetLastError(error);
  }
  // For out-parameters: frees what is held and hands out the slot.
  pointer* put() noexcept {
    reset();
    return &value_;
  }

 private:
  pointer value_ = Traits::invalid();
};

struct KernelHandleTraits {  // null means "none": threads, processes, events, mutexes, tokens
  using pointer = HANDLE;
  // INVALID_HANDLE_VALUE would count as a held handle here, so results of CreateFileW belong in
  // FileHandleTraits.
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer h) noexcept { ::CloseHandle(h); }
};

struct FileHandleTraits {  // INVALID_HANDLE_VALUE means "none": CreateFile, snapshots
  using pointer = HANDLE;
  static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(pointer h) noexcept { ::CloseHandle(h); }
};

// Search handles need FindClose; CloseHandle is the wrong call for them, hence traits apart from
// those for files.
struct FindHandleTraits {
  using pointer = HANDLE;
  static pointer invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(pointer h) noexcept { ::FindClose(h); }
};

struct RegKeyTraits {
  using pointer = HKEY;
  static pointer invalid() noexcept { return nullptr; }
  static void close(pointer h) noexcept { ::RegCloseKey(h); }
};

struct ModuleTraits {
  using pointer = HMODULE;
  static pointer invalid() noexcept { return nullptr; }
  // Gives back one reference, so the handle should come from a LoadLibrary call and not from
  // GetModuleHandle.
  static void close(pointer h) noexcept { ::FreeLibrary(h); }
};

struct ServiceHandleTraits {
  using pointer = SC_HANDLE;
  static pointer invalid() noexcept { return nullptr; }
  // Closes the handle only; a running service is not stopped.
  static void close(pointer h) noexcept { ::CloseServiceHandle(h); }
};

struct LocalMemoryTraits {
  using pointer = HLOCAL;
  static pointer invalid() noexcept { return nullptr; }
  // Suits buffers that system functions allocate for the caller, such as those of FormatMessageW.
  static void close(pointer h) noexcept { ::LocalFree(h); }
};

struct GdiObjectTraits {
  using pointer = HGDIOBJ;
  static pointer invalid() noexcept { return nullptr; }
  // An object must be selected out of its device context before its owner goes away.
  static void close(pointer h) noexcept { ::DeleteObject(h); }
};

// CryptoAPI's handles are numbers, zero meaning "none"; base/crypt_context.h makes them.
struct CryptProviderTraits {
  using pointer = HCRYPTPROV;
  static pointer invalid() noexcept { return 0; }
  // Keys and hashes should be destroyed before their provider is released, so declare the
  // provider's owner first: locals are destroyed in reverse order.
  static void close(pointer h) noexcept { ::CryptReleaseContext(h, 0); }
};

struct CryptKeyTraits {
  using pointer = HCRYPTKEY;
  static pointer invalid() noexcept { return 0; }
  static void close(pointer h) noexcept { ::CryptDestroyKey(h); }
};

struct CryptHashTraits {
  using pointer = HCRYPTHASH;
  static pointer invalid() noexcept { return 0; }
  static void close(pointer h) noexcept { ::CryptDestroyHash(h); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFileHandle = UniqueHandle<FileHandleTraits>;
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;
using UniqueRegKey = UniqueHandle<RegKeyTraits>;
using UniqueModule = UniqueHandle<ModuleTraits>;
using UniqueServiceHandle = UniqueHandle<ServiceHandleTraits>;
using UniqueLocalMemory = UniqueHandle<LocalMemoryTraits>;
using UniqueGdiObject = UniqueHandle<GdiObjectTraits>;
using UniqueCryptProvider = UniqueHandle<CryptProviderTraits>;
using UniqueCryptKey = UniqueHandle<CryptKeyTraits>;
using UniqueCryptHash = UniqueHandle<CryptHashTraits>;

}  // namespace base
