/*
 * Answers the drive checks' questions about a letter from the running Windows. A failed query for
 * free space or bus comes back as an empty optional, not as zero, so that the checks can tell
 * "unknown" from "full" or from a real bus number.
 */
#include "engine/drive_probe.h"

#include <winioctl.h>

#include <string>
#include <vector>

#include "base/scoped_handle.h"

namespace engine {
namespace {

// Room for the descriptor and the vendor, product and serial texts behind it.
constexpr DWORD kDescriptorBytes = 551;

// GetDriveTypeW needs the trailing backslash: L'C' gives "C:\".
std::wstring RootOf(wchar_t letter) { return std::wstring(1, letter) + L":\\"; }

UINT SystemDriveType(wchar_t letter) { return ::GetDriveTypeW(RootOf(letter).c_str()); }

std::optional<ULONGLONG> SystemFreeBytes(wchar_t letter) {
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExW(RootOf(letter).c_str(), &available, nullptr, nullptr))
    return std::nullopt;
  return available.QuadPart;
}

std::optional<DWORD> SystemBusType(wchar_t letter) {
  // No trailing backslash here: "\\.\C:" opens the volume itself, "\\.\C:\" would name its root
  // folder. Opening a volume for reading takes administrator rights; without them the bus stays
  // unknown.
  const std::wstring volume = L"\\\\.\\" + std::wstring(1, letter) + L":";
  base::UniqueFileHandle device(::CreateFileW(volume.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
  if (!device) return std::nullopt;
  STORAGE_PROPERTY_QUERY query{};  // the device property, standard query
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  std::vector<unsigned char> buffer(kDescriptorBytes, 0);
  auto* descriptor = reinterpret_cast<STORAGE_DEVICE_DESCRIPTOR*>(buffer.data());
  descriptor->Size = kDescriptorBytes;
  DWORD returned = 0;
  if (!::DeviceIoControl(device.get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query),
                         buffer.data(), kDescriptorBytes, &returned, nullptr))
    return std::nullopt;
  // BusType lies in the fixed head of the descriptor, so texts too long for the buffer do not
  // affect it.
  return static_cast<DWORD>(descriptor->BusType);
}

}  // namespace

const DriveProbe& SystemDriveProbe() {
  static const DriveProbe probe{SystemDriveType, SystemFreeBytes, SystemBusType};
  return probe;
}

}  // namespace engine
