/*
 * Picks the unit for a drive's free space and fills the matching format; the total is in gigabytes
 * either way.
 */
#include "ui/screens/space_line.h"

#include "ui/toolkit/markup_format.h"

namespace ui {
namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr double kGigabyte = kMegabyte * 1024.0;

}  // namespace

std::wstring SpaceLine(const std::wstring& gigabytes_format, const std::wstring& megabytes_format,
                       ULONGLONG free_bytes, ULONGLONG total_bytes) {
  const double free_megabytes = static_cast<double>(free_bytes) / kMegabyte;
  const double total_gigabytes = static_cast<double>(total_bytes) / kGigabyte;
  // The limit is 1000, though a gigabyte is 1024 MB: 999 MB free stays in megabytes, while 1000 MB
  // becomes about 0.98 GB.
  if (free_megabytes < 1000.0)
    return toolkit::FormatUiText(megabytes_format, {free_megabytes, total_gigabytes});
  return toolkit::FormatUiText(gigabytes_format,
                               {static_cast<double>(free_bytes) / kGigabyte, total_gigabytes});
}

}  // namespace ui
