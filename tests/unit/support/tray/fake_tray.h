// Test stand-ins on the serving side of the tray protocol: a tray that records what it
// is asked, a tray whose replies lack their result, and a server run on a thread. Built
// into the suites that talk to a tray (their extra.cmake adds this file).
#pragma once

#include <thrift/TProcessor.h>
// The library's headers need winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NvTrayService.h"
#include "base/scoped_handle.h"
#include "trayipc/rpc_server.h"

namespace traytest {

// One call as the fake tray saw it.
struct Call {
  std::string method;
  std::vector<int32_t> numbers;
  std::vector<std::string> texts;
};

class RecordingTray : public nvtray::NvTrayServiceNull {
 public:
  explicit RecordingTray(bool accept = true) : accept_(accept) {}

  void RegisterClient(nvtray::NvRegResult& _return, const std::string& u8StrClientPipe,
                      int32_t iPid, int32_t i32PipePortHandle, int32_t i32ClientType) override;
  int32_t SetAuthKey(int32_t iPID, int32_t iAuthKey) override;
  bool stopService() override;
  int32_t SendMsg2Users(int32_t iSessionFrom, const std::string& strClass,
                        const std::string& strWnd, int32_t iMsgId, int32_t wParam, int32_t lParam,
                        const nvtray::NvWndCopyData& stCopyData) override;
  bool ping(int32_t iValue) override;
  int32_t TestValue(int32_t iValue, int32_t i32MagicKey) override;
  void HipsFnCallBack(const nvtray::NvEventInfo& lpEventInfo, int32_t lpSrvNvEventInfo) override;
  void ReplyMessage2Srv(int32_t Msg, int32_t lResult, int32_t iMsgInfoId) override;
  void ScanMessageToSrv(std::map<int32_t, nvtray::TraySrvArg>& _return,
                        const std::string& messagebody) override;

  std::vector<Call> Calls();
  size_t Count(const std::string& method);
  // Called on the server's thread after a stopService call is recorded, before the reply.
  void OnStopService(std::function<void()> action);
  // The same for a SendMsg2Users call.
  void OnSendMsg2Users(std::function<void()> action);

 private:
  void Record(Call call);

  bool accept_;
  std::mutex mutex_;
  std::vector<Call> calls_;
  std::function<void()> on_stop_service_;
  std::function<void()> on_send_msg2users_;
};

// Answers every call with a reply that has no fields at all.
class NoResultProcessor : public apache::thrift::TProcessor {
 public:
  bool process(std::shared_ptr<apache::thrift::protocol::TProtocol> in,
               std::shared_ptr<apache::thrift::protocol::TProtocol> out, void*) override;
};

// Serves `processor` on `pipe_path` until destroyed.
class ServerOnThread {
 public:
  ServerOnThread(std::shared_ptr<apache::thrift::TProcessor> processor, std::wstring pipe_path);
  ~ServerOnThread();
  // True once the first pipe instance exists (clients can connect).
  bool WaitUntilListening(DWORD timeout_ms);

 private:
  trayipc::RpcServer server_;
  base::UniqueKernelHandle listening_;
  std::thread thread_;
};

// The fake tray on this machine's real tray pipe.
std::wstring TrayPipePath();
std::shared_ptr<apache::thrift::TProcessor> TrayProcessor(std::shared_ptr<RecordingTray> tray);

}  // namespace traytest
