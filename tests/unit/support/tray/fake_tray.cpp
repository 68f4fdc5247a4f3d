#include "support/tray/fake_tray.h"

#include <thrift/protocol/TProtocol.h>
#include <thrift/transport/TPipe.h>

#include <exception>
#include <utility>

#include "NvTrayClient.h"
#include "trayipc/pipe_names.h"
#include "trayipc/wire_settings.h"

namespace traytest {

using apache::thrift::protocol::TProtocol;

// Calls the client back while its registration is still unanswered, so the client must already be
// serving its own pipe on another thread. The fourth recorded number is the result of
// TestValueClient(7, 9), or -1 when the call back threw.
void RecordingTray::RegisterClient(nvtray::NvRegResult& _return, const std::string& u8StrClientPipe,
                                   int32_t iPid, int32_t i32PipePortHandle, int32_t i32ClientType) {
  // A real tray proves the client's call-back pipe before it relies on it.
  int32_t answer = -1;
  try {
    auto pipe = std::make_shared<apache::thrift::transport::TPipe>(u8StrClientPipe);
    auto transport = trayipc::MakeBufferedTransport(pipe);
    nvtray::NvTrayClientClient client(trayipc::MakeProtocol(transport));
    transport->open();
    answer = client.TestValueClient(7, 9);
    transport->close();
  } catch (const std::exception&) {
  }
  Record({"RegisterClient", {iPid, i32PipePortHandle, i32ClientType, answer}, {u8StrClientPipe}});
  _return.i32Accepted = accept_ ? 1 : 0;
}

int32_t RecordingTray::SetAuthKey(int32_t iPID, int32_t iAuthKey) {
  Record({"SetAuthKey", {iPID, iAuthKey}, {}});
  return 1;
}

bool RecordingTray::stopService() {
  Record({"stopService", {}, {}});
  std::function<void()> action;
  {
    // The action is copied under the lock and run outside it: it may use this object, for example
    // Calls(), and a std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(mutex_);
    action = on_stop_service_;
  }
  // Runs before the return, so the client gets its reply after the action is done.
  if (action) action();
  return true;
}

void RecordingTray::OnStopService(std::function<void()> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  on_stop_service_ = std::move(action);
}

int32_t RecordingTray::SendMsg2Users(int32_t iSessionFrom, const std::string& strClass,
                                     const std::string& strWnd, int32_t iMsgId, int32_t wParam,
                                     int32_t lParam, const nvtray::NvWndCopyData& stCopyData) {
  Record({"SendMsg2Users",
          {iSessionFrom, iMsgId, wParam, lParam, stCopyData.dwMsgID, stCopyData.dwBufferSize},
          {strClass, strWnd, stCopyData.blobBuffer}});
  std::function<void()> action;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    action = on_send_msg2users_;
  }
  if (action) action();
  return 3;
}

void RecordingTray::OnSendMsg2Users(std::function<void()> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  on_send_msg2users_ = std::move(action);
}

bool RecordingTray::ping(int32_t iValue) {
  Record({"ping", {iValue}, {}});
  // Gives a test both answers: 5 yields true, 0 or -1 yields false.
  return iValue > 0;
}

int32_t RecordingTray::TestValue(int32_t iValue, int32_t i32MagicKey) {
  Record({"TestValue", {iValue, i32MagicKey}, {}});
  // 21 comes back as 42, whatever the key; the key is just recorded.
  return iValue * 2;
}

void RecordingTray::HipsFnCallBack(const nvtray::NvEventInfo& lpEventInfo,
                                   int32_t lpSrvNvEventInfo) {
  Record({"HipsFnCallBack", {lpEventInfo.dwEventID, lpSrvNvEventInfo}, {lpEventInfo.lpData}});
}

void RecordingTray::ReplyMessage2Srv(int32_t Msg, int32_t lResult, int32_t iMsgInfoId) {
  Record({"ReplyMessage2Srv", {Msg, lResult, iMsgInfoId}, {}});
}

void RecordingTray::ScanMessageToSrv(std::map<int32_t, nvtray::TraySrvArg>& _return,
                                     const std::string& messagebody) {
  Record({"ScanMessageToSrv", {}, {messagebody}});
  // One entry, under key 4, carries a number and the request's own text, so a test can see that
  // key, integer and blob all survive the trip.
  _return[4].i32Value = 44;
  _return[4].blobData = messagebody;
}

std::vector<Call> RecordingTray::Calls() {
  // The caller gets a copy and can walk it while the server thread goes on recording.
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

size_t RecordingTray::Count(const std::string& method) {
  size_t count = 0;
  for (const Call& call : Calls()) count += call.method == method ? 1 : 0;
  return count;
}

void RecordingTray::Record(Call call) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

// Answers any method with a well-formed reply whose result struct has no fields. A generated
// Thrift client reports this as a missing result when the method should return a value.
bool NoResultProcessor::process(std::shared_ptr<TProtocol> in, std::shared_ptr<TProtocol> out,
                                void*) {
  std::string name;
  apache::thrift::protocol::TMessageType type;
  int32_t seqid = 0;
  in->readMessageBegin(name, type, seqid);
  // The arguments are skipped unparsed, but they must be consumed, or the next read would begin in
  // the middle of this message.
  in->skip(apache::thrift::protocol::T_STRUCT);
  in->readMessageEnd();
  in->getTransport()->readEnd();
  // Name and sequence id are echoed so that the client can match the reply to its call.
  out->writeMessageBegin(name, apache::thrift::protocol::T_REPLY, seqid);
  out->writeStructBegin("empty");
  out->writeFieldStop();
  out->writeStructEnd();
  out->writeMessageEnd();
  out->getTransport()->writeEnd();
  out->getTransport()->flush();
  return true;
}

ServerOnThread::ServerOnThread(std::shared_ptr<apache::thrift::TProcessor> processor,
                               std::wstring pipe_path)
    : listening_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  trayipc::RpcServerSettings settings;
  settings.pipe_path = std::move(pipe_path);
  // The callback keeps the bare handle. It stays valid because the destructor joins the thread
  // before listening_ is closed.
  HANDLE listening = listening_.get();
  settings.on_pipe_created = [listening](HANDLE) { ::SetEvent(listening); };
  // Processor and settings are captured by value, since the constructor may have returned before
  // the thread uses them.
  thread_ = std::thread([this, processor, settings] { server_.Serve(processor, settings); });
}

ServerOnThread::~ServerOnThread() {
  // Stop comes first: join waits for Serve to return.
  server_.Stop();
  thread_.join();
}

bool ServerOnThread::WaitUntilListening(DWORD timeout_ms) {
  // The event is manual-reset, so once the pipe exists, later waits succeed at once too.
  return ::WaitForSingleObject(listening_.get(), timeout_ms) == WAIT_OBJECT_0;
}

std::wstring TrayPipePath() {
  // The name depends on the volume serial of the machine, so it is worked out at run time.
  return trayipc::FullPipePath(trayipc::TrayServicePipeName(trayipc::WindowsVolumeSerial()));
}

// The processor shares ownership of the tray, so a test can keep its own pointer and read the
// calls from it.
std::shared_ptr<apache::thrift::TProcessor> TrayProcessor(std::shared_ptr<RecordingTray> tray) {
  return std::make_shared<nvtray::NvTrayServiceProcessor>(std::move(tray));
}

}  // namespace traytest
