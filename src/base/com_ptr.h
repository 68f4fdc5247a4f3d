// Owning COM interface pointer and scoped COM/OLE initialisation.
#pragma once

#include <objbase.h>
#include <ole2.h>

#include <utility>

namespace base {

template <typename T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  // Shares `p`, which someone else keeps owning: adds a reference of its own. A reference
  // the caller already holds is taken over with attach.
  explicit ComPtr(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) noexcept : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  void reset() noexcept {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  // Adopting and sharing a raw pointer are kept apart, so no caller adds a reference by
  // hand. attach takes over a reference the caller already holds (a new object's first
  // one, or one an out-parameter gave; put() hands out the slot for the latter); copy_from
  // adds one of its own to a pointer that someone else keeps owning, as the constructor does.
  void attach(T* p) noexcept {
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  void copy_from(T* p) noexcept {
    if (p) p->AddRef();
    attach(p);
  }
  // Hands out a reference of its own through an out-parameter (null when empty).
  template <typename U>
  void copy_to(U** out) const noexcept {
    if (p_) p_->AddRef();
    *out = p_;
  }
  T* detach() noexcept { return std::exchange(p_, nullptr); }
  T** put() noexcept {
    reset();
    return &p_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

  // Queries another interface of the same object.
  template <typename U>
  HRESULT As(REFIID iid, ComPtr<U>* out) const noexcept {
    if (!p_) return E_POINTER;
    return p_->QueryInterface(iid, out->put_void());
  }

 private:
  T* p_ = nullptr;
};

class ScopedCoInitialize {
 public:
  ScopedCoInitialize() noexcept : hr_(::CoInitialize(nullptr)) {}
  ~ScopedCoInitialize() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ScopedCoInitialize(const ScopedCoInitialize&) = delete;
  ScopedCoInitialize& operator=(const ScopedCoInitialize&) = delete;
  bool ok() const noexcept { return SUCCEEDED(hr_); }

 private:
  HRESULT hr_;
};

class ScopedOleInitialize {
 public:
  ScopedOleInitialize() noexcept : hr_(::OleInitialize(nullptr)) {}
  ~ScopedOleInitialize() {
    if (SUCCEEDED(hr_)) ::OleUninitialize();
  }
  ScopedOleInitialize(const ScopedOleInitialize&) = delete;
  ScopedOleInitialize& operator=(const ScopedOleInitialize&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace base
