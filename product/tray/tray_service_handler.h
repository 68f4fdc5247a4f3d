// What the sample tray does with the calls of NvTrayService: it takes registrations,
// checks the client key, calls a registered client back, delivers the monitor exit
// command to its windows and stops the product's service on request. Every call it
// acts on is written to the record.
#pragma once

#include "NvTrayService.h"

namespace tray {

class CallRecord;

class TrayServiceHandler : public nvtray::NvTrayServiceNull {
 public:
  explicit TrayServiceHandler(CallRecord* record) : record_(record) {}

  void RegisterClient(nvtray::NvRegResult& _return, const std::string& u8StrClientPipe,
                      int32_t iPid, int32_t i32PipePortHandle, int32_t i32ClientType) override;
  int32_t SetAuthKey(int32_t iPID, int32_t iAuthKey) override;
  int32_t TestValue(int32_t iValue, int32_t i32MagicKey) override;
  bool ping(int32_t iValue) override;
  bool stopService() override;
  int32_t SendMsg2Users(int32_t iSessionFrom, const std::string& strClass,
                        const std::string& strWnd, int32_t iMsgId, int32_t wParam, int32_t lParam,
                        const nvtray::NvWndCopyData& stCopyData) override;

 private:
  CallRecord* record_;
};

}  // namespace tray
