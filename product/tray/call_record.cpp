/*
 * Appends text lines to a file whose path comes from an environment variable; an empty path turns
 * recording off, and a mutex keeps lines from different threads apart.
 */
#include "call_record.h"

#include <windows.h>

#include "base/scoped_handle.h"

namespace tray {

CallRecord::CallRecord(std::wstring path) : path_(std::move(path)) {}

void CallRecord::Write(const std::string& line) {
  if (path_.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  base::UniqueFileHandle file(::CreateFileW(path_.c_str(), FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::wstring DefaultRecordPath() {
  wchar_t value[MAX_PATH] = {};
  // When the value does not fit, the call returns the size needed, terminator included, so a
  // length of MAX_PATH or more means there is no usable path.
  DWORD length = ::GetEnvironmentVariableW(L"BW_TRAY_RECORD", value, MAX_PATH);
  // Only a test asks for the record; the product's own folder is never written to.
  if (length > 0 && length < MAX_PATH) return value;
  return {};
}

}  // namespace tray
