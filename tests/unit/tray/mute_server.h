// A server on a pipe that takes one client, reads its first request and then, as told,
// never answers or hangs up: a tray that is hung or dies in the middle of a call.
#pragma once

// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <string>
#include <thread>

#include "base/scoped_handle.h"

namespace traytest {

class MuteServer {
 public:
  enum class After { kNeverAnswer, kHangUp };

  MuteServer(std::wstring pipe_path, After after);
  ~MuteServer();
  MuteServer(const MuteServer&) = delete;
  MuteServer& operator=(const MuteServer&) = delete;

  bool listening() const { return pipe_.valid(); }
  // Signalled once the client's first bytes have arrived.
  HANDLE request_arrived() const { return arrived_.get(); }
  // Every byte the client sent.
  std::string received();

 private:
  void Serve();
  bool Finish(BOOL started, OVERLAPPED* overlapped, DWORD* bytes);

  std::wstring pipe_path_;
  After after_;
  base::UniqueFileHandle pipe_;
  base::UniqueKernelHandle arrived_;
  base::UniqueKernelHandle release_;
  CRITICAL_SECTION lock_;
  std::string received_;
  std::thread thread_;
};

}  // namespace traytest
