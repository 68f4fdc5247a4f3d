/*
 * Opens the client end of a named pipe, writes bytes to it exactly as given and collects what
 * comes back. A second group of functions builds binary-protocol fields as strings, which can be
 * joined into a frame and handed to the writer. Nothing is kept between calls: the caller owns the
 * handle.
 */
#include "raw_pipe.h"

#include "support/waiting.h"

namespace traytest {

base::UniqueFileHandle OpenRawPipe(const std::wstring& path) {
  base::UniqueFileHandle pipe;
  // Between two clients the server may not have its next instance up yet.
  testing_support::WaitUntil([&] {
    pipe.reset(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr));
    // Busy means the pipe exists with every instance taken; after this wait the next poll tries
    // the open again.
    if (!pipe && ::GetLastError() == ERROR_PIPE_BUSY) ::WaitNamedPipeW(path.c_str(), 100);
    return pipe.valid();
  });
  return pipe;
}

bool WriteRaw(HANDLE pipe, const std::string& bytes) {
  DWORD written = 0;
  return ::WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::string ReadAvailable(HANDLE pipe, DWORD bound_ms) {
  DWORD available = 0;
  bool broken = false;
  testing_support::WaitUntil(
      [&] {
        broken = !::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr);
        return broken || available > 0;
      },
      bound_ms);
  std::string out;
  // Reads just the bytes the peek counted, so ReadFile need not wait; a reply sent in pieces can
  // come back partial.
  while (!broken && available > 0) {
    std::string chunk(available, '\0');
    DWORD read = 0;
    if (!::ReadFile(pipe, &chunk[0], available, &read, nullptr)) break;
    out.append(chunk, 0, read);
    broken = !::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr);
  }
  return out;
}

std::string I32(uint32_t value) {
  std::string bytes(4, '\0');
  // Shifts of 24, 16, 8 and 0 turn 0x80010001 into 80 01 00 01.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  return bytes;
}

std::string I16(uint16_t value) {
  return std::string{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

std::string Str(const std::string& text) { return I32(static_cast<uint32_t>(text.size())) + text; }

std::string Header(uint8_t type, const std::string& name) {
  return I32(0x80010000u | type) + Str(name) + I32(0);
}

}  // namespace traytest
