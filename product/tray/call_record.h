// The tray's record of what it was asked: one line per call, appended to a text file
// that tests read. Safe to use from the server's worker threads.
#pragma once

#include <mutex>
#include <string>

namespace tray {

class CallRecord {
 public:
  explicit CallRecord(std::wstring path);
  // Appends `line` and a line end; the file is reopened for each line so that a
  // reader sees every finished line even while the tray runs.
  void Write(const std::string& line);
  const std::wstring& path() const { return path_; }

 private:
  std::mutex mutex_;
  std::wstring path_;
};

// BW_TRAY_RECORD when set, else "tray_calls.txt" next to the executable.
std::wstring DefaultRecordPath();

}  // namespace tray
