/*
 * Answers the tray's remote calls and writes a line about each to the record. A registering client
 * is called back on its own pipe before it gets its reply, a stop request goes to the service
 * manager, and a window message goes to the windows of the given class and, if one is given,
 * title. The handler holds only the record pointer, which must outlive it, and keeps nothing
 * between calls, so they need no particular order. A configured fault can make registration hang,
 * or make a window message hang or end the process.
 */
#include "tray_service_handler.h"

#include <thrift/transport/TPipe.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "NvTrayClient.h"
#include "base/strings.h"
#include "call_record.h"
#include "fault.h"
#include "service_stop.h"
#include "trayipc/tray_keys.h"
#include "trayipc/wire_settings.h"

namespace tray {
namespace {

// The value the tray sends a new client to prove its call-back pipe answers.
constexpr int32_t kProbeValue = 5769;
constexpr UINT kSendTimeoutMs = 5000;
constexpr wchar_t kActiveDefenseService[] = L"NvActiveDefense";

// Formats one record line; vsnprintf cuts the text at 1023 characters and still terminates it, so
// a long pipe or class name is shortened in the record.
std::string Printf(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  return line;
}

// Window names travel as the UTF-16LE code units of the sender, terminator included.
std::wstring FromWireUtf16(const std::string& bytes) {
  std::wstring text;
  // Joins the bytes low byte first and stops at a zero unit: 41 00 42 00 00 00 gives AB. The i + 1
  // test skips an odd last byte and copes with empty input.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const wchar_t unit = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

// Calls the client's TestValueClient on its call-back pipe; the answer, or a note why
// there is none.
std::string ProbeClient(const std::string& client_pipe) {
  // Failures become text for the record, so a client whose pipe does not answer does not make its
  // own registration fail.
  try {
    auto pipe = std::make_shared<apache::thrift::transport::TPipe>(client_pipe);
    auto transport = trayipc::MakeBufferedTransport(pipe);
    nvtray::NvTrayClientClient client(trayipc::MakeProtocol(transport));
    transport->open();
    const int32_t answer = client.TestValueClient(kProbeValue, trayipc::kTrayMagicKey);
    transport->close();
    return Printf("TestValueClient value=%d answer=%d", kProbeValue, answer);
  } catch (const std::exception& e) {
    return Printf("TestValueClient failed: %s", e.what());
  }
}

int DeliverToWindows(const std::wstring& window_class, const std::wstring& title, UINT message,
                     WPARAM wparam, LPARAM lparam, const nvtray::NvWndCopyData& copy_data) {
  COPYDATASTRUCT data{};
  // The step through uint32_t keeps a negative id from being sign-extended in a 64-bit build: -1
  // becomes 0xFFFFFFFF.
  data.dwData = static_cast<ULONG_PTR>(static_cast<uint32_t>(copy_data.dwMsgID));
  data.cbData = static_cast<DWORD>(copy_data.blobBuffer.size());
  data.lpData =
      copy_data.blobBuffer.empty() ? nullptr : const_cast<char*>(copy_data.blobBuffer.data());
  // Top-level windows first, then message-only ones; a window seen in both searches
  // (Wine lists message-only windows among the top-level ones) is sent to once.
  std::vector<HWND> windows;
  for (HWND parent : {static_cast<HWND>(nullptr), HWND_MESSAGE}) {
    HWND window = nullptr;
    // Each search goes on from the last match until none is left; an empty title is passed as
    // null, which matches any title.
    while ((window = ::FindWindowExW(parent, window, window_class.c_str(),
                                     title.empty() ? nullptr : title.c_str()))) {
      if (std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
    }
  }
  int reached = 0;
  for (HWND window : windows) {
    DWORD_PTR result = 0;
    // WM_COPYDATA carries a pointer to data that lives only as long as this call, so it is sent
    // and waited for, up to five seconds a window, with that pointer in place of lparam. Other
    // messages are posted with their parameters as given.
    if (message == WM_COPYDATA) {
      ::SendMessageTimeoutW(window, WM_COPYDATA, wparam, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, kSendTimeoutMs, &result);
    } else {
      ::PostMessageW(window, message, wparam, lparam);
    }
    ++reached;
  }
  return reached;
}

}  // namespace

void TrayServiceHandler::RegisterClient(nvtray::NvRegResult& _return,
                                        const std::string& u8StrClientPipe, int32_t iPid,
                                        int32_t i32PipePortHandle, int32_t i32ClientType) {
  record_->Write(Printf("RegisterClient pipe=%s pid=%d handle=%d type=%d", u8StrClientPipe.c_str(),
                        iPid, i32PipePortHandle, i32ClientType));
  // Checked after the first record line, so a call left unanswered still shows in the record.
  if (ConfiguredFault() == Fault::kMute) {
    record_->Write("RegisterClient left unanswered");
    HangForever();
  }
  _return.i32Accepted = u8StrClientPipe.empty() ? 0 : 1;
  // The probe runs inside the client's own call, so the client must already be serving its pipe
  // while it waits for the reply. A failed probe leaves it accepted.
  if (_return.i32Accepted) record_->Write(ProbeClient(u8StrClientPipe));
}

int32_t TrayServiceHandler::SetAuthKey(int32_t iPID, int32_t iAuthKey) {
  const bool valid = iAuthKey == trayipc::kTrayClientAuthKey;
  record_->Write(Printf("SetAuthKey pid=%d key=0x%08X valid=%d", iPID,
                        static_cast<unsigned>(iAuthKey), valid ? 1 : 0));
  return valid ? 1 : 0;
}

int32_t TrayServiceHandler::TestValue(int32_t iValue, int32_t i32MagicKey) {
  const bool valid = i32MagicKey == trayipc::kTrayMagicKey;
  record_->Write(Printf("TestValue value=%d valid=%d", iValue, valid ? 1 : 0));
  // With the right key 7 comes back as 7; a wrong key gives 0, the same as an echo of 0.
  return valid ? iValue : 0;
}

bool TrayServiceHandler::ping(int32_t iValue) {
  record_->Write(Printf("ping value=%d", iValue));
  return true;
}

bool TrayServiceHandler::stopService() {
  const StopOutcome outcome = StopService(kActiveDefenseService);
  record_->Write(Printf("stopService NvActiveDefense=%s", StopOutcomeName(outcome)));
  // A service that is absent or not running counts as success, because nothing is left to stop.
  return outcome != StopOutcome::kFailed;
}

int32_t TrayServiceHandler::SendMsg2Users(int32_t iSessionFrom, const std::string& strClass,
                                          const std::string& strWnd, int32_t iMsgId, int32_t wParam,
                                          int32_t lParam, const nvtray::NvWndCopyData& stCopyData) {
  const std::wstring window_class = FromWireUtf16(strClass);
  const std::wstring title = FromWireUtf16(strWnd);
  switch (ConfiguredFault()) {
    case Fault::kHangOnClose:
      record_->Write("SendMsg2Users hanging");
      HangForever();
    case Fault::kCrashOnClose:
      record_->Write("SendMsg2Users crashing");
      DieAbruptly();
    default:
      break;
  }
  // Without a class name no search is made and the caller gets 0.
  const int reached =
      window_class.empty()
          ? 0
          : DeliverToWindows(window_class, title, static_cast<UINT>(iMsgId),
                             static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam), stCopyData);
  record_->Write(Printf("SendMsg2Users session=%d class=%s bytes=%u msg=%d tag=0x%08X windows=%d",
                        iSessionFrom, base::WideToUtf8(window_class).c_str(),
                        static_cast<unsigned>(strClass.size()), iMsgId,
                        static_cast<unsigned>(stCopyData.dwMsgID), reached));
  return reached;
}

}  // namespace tray
