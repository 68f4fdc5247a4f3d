// A pipe client that writes and reads raw bytes, for frames no Thrift client would send.
#pragma once

// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <cstdint>
#include <string>

#include "base/scoped_handle.h"

namespace traytest {

base::UniqueFileHandle OpenRawPipe(const std::wstring& path);
bool WriteRaw(HANDLE pipe, const std::string& bytes);
// What the other end has sent, once it has sent something: waits at most `bound_ms` for
// the first bytes (empty when none came or the pipe broke).
std::string ReadAvailable(HANDLE pipe, DWORD bound_ms);

// Binary-protocol pieces, big-endian as on the wire.
std::string I32(uint32_t value);
std::string I16(uint16_t value);
std::string Str(const std::string& text);
// A strict message header: version word with the type, name, sequence id 0.
std::string Header(uint8_t type, const std::string& name);

}  // namespace traytest
