// IExtractCallback: how the payload extraction hands every item to its caller (the
// install worker learns the list of files it deploys this way).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace data {

// Answers of OnExtractItem.
enum ExtractItemAnswer : int {
  kExtractItem = 0,
  kSkipItem = 1,
  kAbortExtraction = 2,
};

class IExtractCallback {
 public:
  virtual void OnExtractBegin(const std::wstring& archive_path,
                              const std::wstring& output_folder) = 0;
  // `modified` is null when the archive gives no modification time.
  virtual int OnExtractItem(uint32_t index, uint32_t count, const std::wstring& path,
                            bool is_folder, const FILETIME* modified) = 0;
  // `crc` is the archive's CRC-32 of the item's data, null when the archive gives none:
  // what the caller later finds in the file can be checked against it.
  virtual void OnItemExtracted(uint32_t index, uint32_t count, const std::wstring& path,
                               bool is_folder, const uint32_t* crc) = 0;
  virtual void OnExtractEnd(bool success) = 0;

 protected:
  ~IExtractCallback() = default;
};

}  // namespace data
