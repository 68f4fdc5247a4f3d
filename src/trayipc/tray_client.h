// The installer's connection to the product's tray service, opened on first use and
// registered at most once per open connection. Used by one thread at a time.
#pragma once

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

class TrayClient {
 public:
  // Creates the client when missing; when its connection is not open, opens it and
  // registers this process with its call-back pipe. Returns the registration's result
  // (the last one when the connection was open already). Never throws.
  static int Connect();
  // Closes the connection when a registration was attempted and destroys the client.
  static void Close();

  static bool Exists();
  static bool IsOpen();
  // The service client of the open connection, null when not open. Its calls throw
  // the library's exceptions: callers catch them.
  static nvtray::NvTrayServiceClient* Service();
};

}  // namespace trayipc
