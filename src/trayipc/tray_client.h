// The installer's connection to the product's tray service, opened on first use and
// registered at most once per open connection. Every call on it is bounded in time, and
// the connection is used by one thread at a time: a request still running when the run
// tears the client down keeps it alive until it returns.
#pragma once

#include <functional>
#include <string>

namespace nvtray {
class NvTrayServiceClient;
}

namespace trayipc {

// Results of a registration.
constexpr int kRegistered = 1;
constexpr int kNotOpen = 0;
constexpr int kNoProcessId = -3;
constexpr int kThriftFailure = -4;
constexpr int kRegistrationRefused = -5;
// The tray pipe is served by a program that is not the product's tray: nothing was sent.
constexpr int kTrayNotTrusted = -6;

// Bounds of one connection attempt and of one call (request and reply together).
constexpr unsigned long kTrayConnectTimeoutMs = 2000;
constexpr unsigned long kTrayCallTimeoutMs = 10000;

// Told the full path of the program that serves the tray pipe; true when it is the
// product's tray. Nothing is registered or sent to any other server.
using TrayServerCheck = std::function<bool(const std::wstring& server_image)>;

class TrayClient {
 public:
  // Before the first request. Without a check no server is trusted.
  static void SetServerCheck(TrayServerCheck check);

  // Creates the client when missing; when its connection is not open, opens it, makes
  // sure the product's tray serves it and registers this process with its call-back
  // pipe. Returns the registration's result (the last one when the connection was open
  // already). Never throws. A tray that let a call run out of time is not tried again.
  static int Connect();
  // Connects, then runs `call` on the open connection's service client. 1 when it
  // returned, kNotOpen without an open connection, kThriftFailure when it threw.
  static int Call(const std::function<void(nvtray::NvTrayServiceClient&)>& call);
  // Closes the connection when a registration was attempted and lets go of the client.
  static void Close();

  static bool Exists();
  static bool IsOpen();
};

}  // namespace trayipc
