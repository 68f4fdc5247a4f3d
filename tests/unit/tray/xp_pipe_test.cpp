// The call-back server on Windows XP, whose named pipes do not know the flag that refuses
// remote clients: the server makes its pipe without it and answers the tray as elsewhere.
#include <gtest/gtest.h>
#include <thrift/transport/TPipe.h>

#include <memory>

#include "NvTrayClient.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "base/system_features.h"
#include "session_thread.h"
#include "support/waiting.h"
#include "trayipc/pipe_server_identity.h"
#include "trayipc/tray_session.h"
#include "trayipc/wire_settings.h"

namespace {

using trayipc::TraySession;

TEST(XpCallbackPipe, WithoutTheRemoteClientFlagTheServerStillAnswers) {
  base::ScopedMissingFeatures xp{"PIPE_REJECT_REMOTE_CLIENTS"};
  ASSERT_EQ(TraySession::Prepare(), 1);
  traytest::SessionServerThread server = traytest::SessionServerThread::Start();
  ASSERT_TRUE(testing_support::WaitUntil([] { return TraySession::PipeHandleValue() != 0; }))
      << "the server never created its pipe";

  auto pipe = std::make_shared<apache::thrift::transport::TPipe>(
      base::WideToUtf8(TraySession::CallbackPipeName()));
  auto transport = trayipc::MakeBufferedTransport(pipe);
  nvtray::NvTrayClientClient client(trayipc::MakeProtocol(transport));
  transport->open();
  EXPECT_EQ(client.TestValueClient(7, 9), 7);
  transport->close();

  TraySession::Stop();
  TraySession::Release();
}

// Windows XP cannot tell who serves a pipe: the answer is empty there, so a tray on XP is
// never taken for the product's, and the installer sends it nothing.
TEST(XpPipeServer, WithoutTheVistaCallsTheServerIsUnknown) {
  const std::wstring name =
      L"\\\\.\\pipe\\bw_xp_identity_" + std::to_wstring(::GetCurrentProcessId());
  base::UniqueFileHandle server(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX,
                                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64, 64, 0,
                                                   nullptr));
  ASSERT_TRUE(server);
  base::UniqueFileHandle client(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                              nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(client);
  wchar_t own[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, own, MAX_PATH), 0u);
  EXPECT_EQ(base::ToLower(trayipc::PipeServerImage(client.get())), base::ToLower(own));
  for (const char* missing : {"GetNamedPipeServerProcessId", "QueryFullProcessImageNameW"}) {
    base::ScopedMissingFeatures xp{missing};
    EXPECT_EQ(trayipc::PipeServerImage(client.get()), L"") << missing;
  }
}

}  // namespace
