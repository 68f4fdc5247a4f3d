/*
 * Gives each call-back a fixed answer. Apart from TestValueClient, the methods ignore what they
 * are passed, and the class declares no fields, so no answer depends on an earlier call or on the
 * order of calls. The icon, tip and balloon calls report success with true, the calls that post or
 * send to a window report 0, and HipsCreateNotifyWnd reports false.
 */
#include "trayipc/callback_handler.h"

#include <cstdio>

namespace trayipc {

bool NvTraySimpleServerHandler::SetTrayIcon(int32_t) { return true; }

bool NvTraySimpleServerHandler::SetTipText(const std::string&) { return true; }

bool NvTraySimpleServerHandler::ShowBallon(const std::string&, const std::string&, int32_t,
                                           int32_t) {
  return true;
}

int32_t NvTraySimpleServerHandler::SkinMessageBox(const std::string&, const std::string&, int32_t) {
  return 1;
}

void NvTraySimpleServerHandler::SetTrayData(const std::string&, const std::string&) {}

// The result travels back through `_return`, so it is cleared rather than left with whatever the
// caller's string held; every key reads as empty, even one just passed to SetTrayData.
void NvTraySimpleServerHandler::GetTrayData(std::string& _return, const std::string&) {
  _return.clear();
}

int32_t NvTraySimpleServerHandler::AVMessageToCli(const std::string&, int32_t) { return 1; }

int32_t NvTraySimpleServerHandler::TestValueClient(int32_t iValue, int32_t iAuthKey) {
  std::printf("ClientNameServer: TestValueClient(), iValue=%d, iAuthKey=%d\n",
              static_cast<int>(iValue), static_cast<int>(iAuthKey));
  // Standard output is fully buffered when it goes to a file or pipe; flushing makes the line
  // visible at once.
  std::fflush(stdout);
  return iValue;
}

bool NvTraySimpleServerHandler::HipsCreateNotifyWnd(const nvtray::NvEventInfo&, int32_t) {
  return false;
}

int32_t NvTraySimpleServerHandler::SetAuthKey(int32_t, int32_t, int32_t) { return 1; }

// No window is looked up by class or title, so the caller gets 0 whether or not such a window
// exists.
int32_t NvTraySimpleServerHandler::PostMessage(const std::string&, const std::string&, int32_t,
                                               int32_t, int32_t) {
  return 0;
}

int32_t NvTraySimpleServerHandler::SendMessage(const std::string&, const std::string&, int32_t,
                                               int32_t, int32_t, int32_t) {
  return 0;
}

int32_t NvTraySimpleServerHandler::UDiskMessageToCli(const std::string&) { return 1; }

int32_t NvTraySimpleServerHandler::PostCopyDataMessage(const std::string&, const std::string&,
                                                       int32_t, int32_t,
                                                       const nvtray::NvWndCopyData&) {
  return 0;
}

int32_t NvTraySimpleServerHandler::ScanMessageToCli(const std::string&) { return 1; }

}  // namespace trayipc
