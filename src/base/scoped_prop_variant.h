// A PROPVARIANT filled by a COM callee, who leaves its clearing to the caller: it is cleared
// (freeing any BSTR put into it) when it goes out of scope or is filled again.
#pragma once

#include <windows.h>
#include <propidl.h>

namespace base {

class ScopedPropVariant {
 public:
  ScopedPropVariant() noexcept { ::PropVariantInit(&value_); }
  ~ScopedPropVariant() { ::PropVariantClear(&value_); }
  ScopedPropVariant(const ScopedPropVariant&) = delete;
  ScopedPropVariant& operator=(const ScopedPropVariant&) = delete;

  const PROPVARIANT& get() const noexcept { return value_; }
  VARTYPE type() const noexcept { return value_.vt; }
  // Clears what is held and hands out the slot for an out-parameter.
  PROPVARIANT* put() noexcept {
    ::PropVariantClear(&value_);
    return &value_;
  }

 private:
  PROPVARIANT value_;
};

}  // namespace base
