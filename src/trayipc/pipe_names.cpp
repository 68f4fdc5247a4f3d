/*
 * Turns a volume serial into pipe names by fixed arithmetic. WindowsVolumeSerial finds the folder
 * and leaves the lookup to VolumeSerialOfFolder; the two name functions then mix the serial with
 * constants and print it through FormatName. Both ends must arrive at the same text, so a changed
 * constant, field width or letter case means that they no longer meet.
 */
#include "trayipc/pipe_names.h"

#include <windows.h>

#include <cwchar>

namespace trayipc {
namespace {

constexpr uint32_t kK1 = 0x7FA9BA41;
constexpr uint32_t kK2 = 0xAE160663;
constexpr wchar_t kNamePattern[] = L"{%08X-%04X-%04X-%04X-%04X%08X}_";
constexpr wchar_t kPipePrefix[] = L"\\\\.\\pipe\\";

std::wstring FormatName(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5,
                        uint32_t v6) {
  wchar_t name[64];
  std::swprintf(name, 64, kNamePattern, static_cast<unsigned>(v1), static_cast<unsigned>(v2),
                static_cast<unsigned>(v3), static_cast<unsigned>(v4), static_cast<unsigned>(v5),
                static_cast<unsigned>(v6));
  return name;
}

bool StartsWithDriveLetter(const std::wstring& path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

}  // namespace

uint32_t VolumeSerialOfFolder(const std::wstring& windows_folder) {
  // Without this check an empty folder would become "\", the root of the current drive.
  if (windows_folder.empty()) return kFallbackVolumeSerial;
  // "C:\Windows" is looked up as "C:\"; a path without a drive letter is kept whole.
  // GetVolumeInformation needs the closing backslash.
  std::wstring root = StartsWithDriveLetter(windows_folder) ? windows_folder.substr(0, 2) + L"\\"
                                                            : windows_folder + L"\\";
  DWORD serial = 0;
  if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
    return kFallbackVolumeSerial;
  return serial;
}

uint32_t WindowsVolumeSerial() {
  wchar_t folder[MAX_PATH] = {};
  UINT length = ::GetSystemWindowsDirectoryW(folder, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
  // more means that `folder` holds no usable path.
  if (length == 0 || length >= MAX_PATH) return kFallbackVolumeSerial;
  return VolumeSerialOfFolder(folder);
}

// All arithmetic wraps at 32 bits, as the tray computes it.
std::wstring TrayServicePipeName(uint32_t s) {
  const uint32_t shifted = s + kK1;
  return FormatName(s + 0x0D217F1Bu, (s - 0x7D11u) & 0xFFFFu, ((s >> 16) + 0x4BCFu) & 0xFFFFu,
                    shifted >> 16, shifted & 0xFFFFu, s + kK2);
}

std::wstring CallbackPipePath(uint32_t pid, uint32_t s) {
  // For pid 6700 and serial 0x1234ABCD, `shifted` is 0x91DE660E and the name is
  // "{00001A2C-82EF-4BCF-91DE-660EC04AB230}_". The fixed second and third fields equal what
  // TrayServicePipeName gives for serial 0.
  const uint32_t shifted = s + kK1;
  std::wstring path =
      kPipePrefix + FormatName(pid, 0x82EF, 0x4BCF, shifted >> 16, shifted & 0xFFFFu, s + kK2);
  if (path.size() > kMaxPipePathLength) path.resize(kMaxPipePathLength);
  return path;
}

std::wstring FullPipePath(const std::wstring& name) {
  if (name.find(L"\\\\") != std::wstring::npos) return name;
  return kPipePrefix + name;
}

}  // namespace trayipc
