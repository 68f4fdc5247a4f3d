/*
 * Reads an environment variable into a fixed buffer; unset, empty or overlong values all give an
 * empty string.
 */
#include "fake_drives.h"

#include <string>

namespace checks_test {

std::wstring EnvText(const wchar_t* name) {
  wchar_t value[256];
  DWORD length = ::GetEnvironmentVariableW(name, value, 256);
  if (length == 0 || length >= 256) return {};
  return value;
}

}  // namespace checks_test
