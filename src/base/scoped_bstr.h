// A BSTR made from a string for the length of one COM call, freed when it goes out of scope.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace base {

class ScopedBstr {
 public:
  explicit ScopedBstr(const std::wstring& text) : value_(::SysAllocString(text.c_str())) {}
  ~ScopedBstr() { ::SysFreeString(value_); }
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;

  BSTR get() const { return value_; }
  // False when the string could not be allocated.
  bool ok() const { return value_ != nullptr; }

 private:
  BSTR value_;
};

}  // namespace base
