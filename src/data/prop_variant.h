// A PROPVARIANT that is cleared (freeing any BSTR the handler put into it) when it goes
// out of scope or is filled again.
#pragma once

#include <propidl.h>
#include <windows.h>

namespace data {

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

}  // namespace data
