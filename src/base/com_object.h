// The IUnknown half of the installer's own COM objects, written once: a thread-safe
// reference count and a QueryInterface over the interfaces the object lists.
#pragma once

#include <objbase.h>

#include <atomic>
#include <new>

#include "base/com_ptr.h"

namespace base {

// One interface an object hands out, with every id it is handed out for: its own and
// those of the interfaces it extends.
template <typename Interface, const GUID&... kIids>
struct ComInterface {
  using type = Interface;
  static bool Answers(REFIID iid) noexcept { return ((iid == kIids) || ...); }
};

// Derive from ComObject<ComInterface<...>, ...> and write only the interfaces' own
// methods. An object starts with one reference, which its creator owns, and deletes
// itself when the last reference goes; IUnknown's id gives the first interface listed.
template <typename First, typename... Rest>
class ComObject : public First::type, public Rest::type... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown)
      *object = static_cast<typename First::type*>(this);
    else if (!Offer<First>(iid, object) && !(Offer<Rest>(iid, object) || ...))
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() noexcept override {
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() noexcept = default;
  virtual ~ComObject() = default;

 private:
  template <typename Entry>
  bool Offer(REFIID iid, void** object) noexcept {
    if (!Entry::Answers(iid)) return false;
    *object = static_cast<typename Entry::type*>(this);
    return true;
  }

  std::atomic<ULONG> refs_{1};
};

// A new object in a pointer that owns its first reference; empty when memory ran out.
template <typename T>
ComPtr<T> MakeComObject() noexcept {
  ComPtr<T> object;
  object.attach(new (std::nothrow) T);
  return object;
}

}  // namespace base
