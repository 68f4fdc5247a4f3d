// An IExtractCallback that records what the extraction reports and answers per path.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/extract_callback.h"

namespace payload_test {

// Holds the arguments of one callback call. The path is an owned copy, so tests can read it after
// the extraction has returned.
struct ReportedItem {
  uint32_t index;
  uint32_t count;
  std::wstring path;
  bool is_folder;
};

class RecordingCallback : public data::IExtractCallback {
 public:
  void OnExtractBegin(const std::wstring& archive, const std::wstring& output) override {
    ++begins;
    archive_path = archive;
    output_folder = output;
  }
  int OnExtractItem(uint32_t index, uint32_t count, const std::wstring& path, bool is_folder,
                    const FILETIME* modified) override {
    asked.push_back({index, count, path, is_folder});
    // A null time leaves no map entry, so a test can tell "no time given" from a time of zero.
    if (modified) modified_times[path] = *modified;
    // Extraction is the default answer, so a test enters just the paths it wants skipped or
    // aborted, before the run starts. The key must match the reported path exactly, including case
    // and backslashes.
    auto answer = answers.find(path);
    return answer == answers.end() ? data::kExtractItem : answer->second;
  }
  void OnItemExtracted(uint32_t index, uint32_t count, const std::wstring& path,
                       bool is_folder, const uint32_t* crc) override {
    extracted.push_back({index, count, path, is_folder});
    // As with the times, an item reported without a CRC gets no entry at all.
    if (crc) crcs[path] = *crc;
  }
  void OnExtractEnd(bool success) override {
    ++ends;
    end_success = success;
  }

  // The paths of reported files (folders left out), as the install worker keeps them.
  std::vector<std::wstring> Files() const {
    std::vector<std::wstring> files;
    // Reads extracted and not asked, so an item that was offered but then skipped does not show
    // up. The order of the reports is kept.
    for (const ReportedItem& item : extracted)
      if (!item.is_folder) files.push_back(item.path);
    return files;
  }

  std::map<std::wstring, int> answers;
  std::vector<ReportedItem> asked;
  std::vector<ReportedItem> extracted;
  std::map<std::wstring, FILETIME> modified_times;
  std::map<std::wstring, uint32_t> crcs;  // as the archive gives them
  std::wstring archive_path;
  std::wstring output_folder;
  // Counters and not flags, so that a test can demand exactly one begin and one end.
  int begins = 0;
  int ends = 0;
  bool end_success = false;
};

}  // namespace payload_test
