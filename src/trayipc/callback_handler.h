// The installer's answers to the tray's call-backs. The installer shows nothing and
// owns no tray icon, so every call is answered at once and changes nothing.
#pragma once

#include "NvTrayClient.h"

namespace trayipc {

class NvTraySimpleServerHandler : public nvtray::NvTrayClientIf {
 public:
  bool SetTrayIcon(int32_t iIconId) override;
  bool SetTipText(const std::string& strTip) override;
  bool ShowBallon(const std::string& strTitle, const std::string& strText, int32_t iIconType,
                  int32_t iTimeout) override;
  int32_t SkinMessageBox(const std::string& strText, const std::string& strCaption,
                         int32_t uType) override;
  void SetTrayData(const std::string& strKey, const std::string& strValue) override;
  void GetTrayData(std::string& _return, const std::string& strKey) override;
  int32_t AVMessageToCli(const std::string& messagebody, int32_t i32AuthKey) override;
  // Also writes the arguments to standard output; answers iValue.
  int32_t TestValueClient(int32_t iValue, int32_t iAuthKey) override;
  bool HipsCreateNotifyWnd(const nvtray::NvEventInfo& lpEventInfo,
                           int32_t lpSrvNvEventInfo) override;
  int32_t SetAuthKey(int32_t iPID, int32_t iAuthKey, int32_t i32Extra) override;
  // The window API's macros rename these two consistently wherever the generated
  // header is seen; the names on the wire stay "PostMessage" and "SendMessage".
  int32_t PostMessage(const std::string& strClass, const std::string& strWnd, int32_t uMsg,
                      int32_t wParam, int32_t lParam) override;
  int32_t SendMessage(const std::string& strClass, const std::string& strWnd, int32_t uMsg,
                      int32_t wParam, int32_t lParam, int32_t dwTimeout) override;
  int32_t UDiskMessageToCli(const std::string& messagebody) override;
  int32_t PostCopyDataMessage(const std::string& strClass, const std::string& strWnd,
                              int32_t iMsgId, int32_t wParam,
                              const nvtray::NvWndCopyData& copyDataMsg) override;
  int32_t ScanMessageToCli(const std::string& messagebody) override;
};

}  // namespace trayipc
