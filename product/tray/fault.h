// Ways the sample tray can be told to misbehave, so that tests can see what a client
// does with a tray that is hung or dies. BW_TRAY_FAULT names one:
//   mute         takes each request and never answers it
//   hang-close   answers, but hangs on the request to close the product's windows
//   crash-close  dies abruptly in the middle of that request
#pragma once

namespace tray {

enum class Fault { kNone, kMute, kHangOnClose, kCrashOnClose };

Fault ConfiguredFault();

// Never returns: the calling worker stays blocked for the rest of the process.
[[noreturn]] void HangForever();
// Ends the process at once, as a crash would: no reply, no clean-up.
[[noreturn]] void DieAbruptly();

}  // namespace tray
