// The installer's side of the tray protocol for the whole run: the call-back pipe that
// answers the tray, served on a thread of its own from start-up to tear-down.
// Called from the entry thread only, in the order Prepare, Start, Stop, Release.
#pragma once

#include <cstdint>
#include <string>

namespace trayipc {

// A caller of the call-back pipe has this long for each request (from connecting, and
// from each answer) before it is dropped: the tray asks and hangs up at once, so a client
// that lingers is one that means to hold a worker.
constexpr unsigned long kCallbackRequestTimeoutMs = 5000;

class TraySession {
 public:
  // Forms the call-back pipe name of this process. 1, or -1 when memory runs out.
  static int Prepare();
  // Starts the call-back server thread when prepared and not running yet.
  static void Start();
  // Stops the server and waits for its thread at most 5 s (then ends it by force).
  static void Stop();
  // Frees the pipe name and marks the session torn down; true when it did so, false
  // when there was nothing to release (a second call).
  static bool Release();

  // "\\.\pipe\{...}_" while prepared and not released, else empty.
  static std::wstring CallbackPipeName();
  // The handle of the call-back pipe instance the server last waited on, as it is told
  // to the tray; 0 until the server has created one.
  static int32_t PipeHandleValue();
  static bool ServerThreadRunning();
};

}  // namespace trayipc
