// Names of the tray service's pipe and of a client's call-back pipe. Both are derived
// from the serial number of the volume that holds the Windows folder, so that every
// program of the suite on one machine arrives at the same names without asking.
#pragma once

#include <cstdint>
#include <string>

namespace trayipc {

// Used whenever the serial cannot be read.
constexpr uint32_t kFallbackVolumeSerial = 0x1234ABCD;
// Longest call-back pipe path, in characters without the terminator.
constexpr size_t kMaxPipePathLength = 259;

// The serial of the volume holding `windows_folder` ("X:\..." is looked up on "X:\");
// kFallbackVolumeSerial when it cannot be read.
uint32_t VolumeSerialOfFolder(const std::wstring& windows_folder);
// The serial of the volume holding this machine's Windows folder.
uint32_t WindowsVolumeSerial();

// "{...}_" without a pipe prefix: the opener adds "\\.\pipe\".
std::wstring TrayServicePipeName(uint32_t serial);
// "\\.\pipe\{...}_" for the call-back pipe of process `pid`.
std::wstring CallbackPipePath(uint32_t pid, uint32_t serial);
// A pipe name as it is opened: names without a "\\" get the local pipe prefix.
std::wstring FullPipePath(const std::wstring& name);

}  // namespace trayipc
