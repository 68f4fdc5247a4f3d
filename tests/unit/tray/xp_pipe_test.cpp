// The call-back server on Windows XP, whose named pipes do not know the flag that refuses
// remote clients: the server makes its pipe without it and answers the tray as elsewhere.
#include <gtest/gtest.h>
#include <thrift/transport/TPipe.h>

#include <memory>

#include "NvTrayClient.h"
#include "base/strings.h"
#include "base/system_features.h"
#include "session_thread.h"
#include "support/waiting.h"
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

}  // namespace
