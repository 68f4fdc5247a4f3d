// The installer's session against a stand-in tray on this machine's real tray pipe.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thrift/TApplicationException.h>
#include <thrift/transport/TPipe.h>

#include <cstdio>
#include <memory>

#include "NvTrayService.h"
#include "base/files.h"
#include "base/strings.h"
#include "mute_server.h"
#include "session_thread.h"
#include "support/waiting.h"
#include "support/tray/fake_tray.h"
#include "trayipc/tray_client.h"
#include "trayipc/tray_keys.h"
#include "trayipc/tray_requests.h"
#include "trayipc/tray_session.h"
#include "trayipc/wire_settings.h"

namespace {

using trayipc::TrayClient;
using trayipc::TraySession;
using traytest::Call;
using traytest::RecordingTray;
using traytest::ServerOnThread;

// Gives each test a prepared session with its call-back server started, and a server check that
// accepts this test program. A tray is not started here: tests that need one call RunTray, and
// those that don't see the pipe name unserved.
class TraySessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but GoogleTest still runs TearDown, which
    // therefore has to cope with a session that was never started.
    ASSERT_EQ(TraySession::Prepare(), 1);
    TraySession::Start();
    // The stand-in tray serves from this very program.
    TrayClient::SetServerCheck(
        [](const std::wstring& image) { return base::EqualsNoCase(image, base::ModulePath()); });
  }
  // The body's locals are gone by now, so a tray held there has already been destroyed. The
  // call-back server is stopped before Release frees the name it serves, and the client is closed
  // only if the test has not done so.
  void TearDown() override {
    TraySession::Stop();
    TraySession::Release();
    if (TrayClient::Exists()) TrayClient::Close();
  }

  // A tray on the real tray pipe, listening before the test goes on.
  std::unique_ptr<ServerOnThread> RunTray(std::shared_ptr<apache::thrift::TProcessor> processor) {
    // The caller must hold the returned pointer for as long as the tray is needed. The wait uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    auto server = std::make_unique<ServerOnThread>(std::move(processor), traytest::TrayPipePath());
    EXPECT_TRUE(server->WaitUntilListening(5000));
    return server;
  }

  static int32_t OwnPid() { return static_cast<int32_t>(::GetCurrentProcessId()); }
};

// Returns the first call of that method, or null when there was none. The pointer leads into
// `calls`, so the caller has to keep that vector alive and unchanged while using it.
const Call* Find(const std::vector<Call>& calls, const std::string& method) {
  for (const Call& call : calls)
    if (call.method == method) return &call;
  return nullptr;
}

// One request on a fresh client has to produce the whole exchange, in this order: registration,
// key, then the broadcast itself. The exact count of three also rules out repeated or additional
// calls.
TEST_F(TraySessionTest, CloseRequestRegistersSendsTheKeyAndTheExitBroadcast) {
  auto tray = std::make_shared<RecordingTray>();
  auto server = RunTray(traytest::TrayProcessor(tray));

  EXPECT_EQ(trayipc::AskTrayToCloseWindows(), 1);

  const std::vector<Call> calls = tray->Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].method, "RegisterClient");
  EXPECT_EQ(calls[1].method, "SetAuthKey");
  EXPECT_EQ(calls[2].method, "SendMsg2Users");

  const Call& reg = calls[0];
  EXPECT_EQ(reg.texts[0], base::WideToUtf8(TraySession::CallbackPipeName()));
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(reg.texts[0].rfind("\\\\.\\pipe\\{", 0), 0u) << reg.texts[0];
  EXPECT_EQ(reg.numbers[0], OwnPid());
  // Neither "no handle" (0) nor INVALID_HANDLE_VALUE cut to 32 bits (-1) may be registered.
  EXPECT_NE(reg.numbers[1], 0) << "registered before the call-back pipe existed";
  EXPECT_NE(reg.numbers[1], -1);
  EXPECT_EQ(reg.numbers[2], 1) << "client type";
  EXPECT_EQ(reg.numbers[3], 7) << "the tray's TestValueClient(7, 9) through our call-back pipe";

  EXPECT_THAT(calls[1].numbers, ::testing::ElementsAre(OwnPid(), trayipc::kTrayClientAuthKey));

  const Call& send = calls[2];
  // The class name travels as UTF-16LE bytes with its terminator: 18 characters make 36 bytes,
  // plus 2 zero bytes, 38 in all. The length is passed explicitly because the string would
  // otherwise end at the first zero, right after "V".
  const std::string expected_class("V\0a\0n\0t\0o\0r\0S\0a\0f\0e\0M\0o\0n\0C\0l\0a\0s\0s\0\0\0",
                                   38);
  EXPECT_EQ(send.texts[0], expected_class);
  EXPECT_EQ(send.texts[1], "");
  EXPECT_EQ(send.texts[2], "");
  // The constant is above the int32_t maximum, so it is cast to the negative value that the signed
  // wire field carries.
  EXPECT_THAT(send.numbers,
              ::testing::ElementsAre(-1, 74, 0, 0, static_cast<int32_t>(0x94043532u), 0));
}

// The second request has to reuse the connection the first one opened: both go through, yet
// registration and key are each counted once.
TEST_F(TraySessionTest, TwoRequestsRegisterOnce) {
  auto tray = std::make_shared<RecordingTray>();
  auto server = RunTray(traytest::TrayProcessor(tray));

  EXPECT_EQ(trayipc::AskTrayToCloseWindows(), 1);
  EXPECT_EQ(trayipc::StopTrayService(), 1);

  EXPECT_EQ(tray->Count("RegisterClient"), 1u);
  EXPECT_EQ(tray->Count("SetAuthKey"), 1u);
  EXPECT_EQ(tray->Count("SendMsg2Users"), 1u);
  EXPECT_EQ(tray->Count("stopService"), 1u);
  EXPECT_EQ(tray->Calls().back().method, "stopService");
}

// A refusal is not a broken connection. Connect reports it and the key is held back, but the pipe
// stays usable: stopService arrives without a second RegisterClient.
TEST_F(TraySessionTest, RefusedRegistrationSendsNoKeyButTheRequestsStillGo) {
  auto tray = std::make_shared<RecordingTray>(/*accept=*/false);
  auto server = RunTray(traytest::TrayProcessor(tray));

  EXPECT_EQ(TrayClient::Connect(), trayipc::kRegistrationRefused);
  EXPECT_EQ(trayipc::StopTrayService(), 1);
  EXPECT_EQ(tray->Count("RegisterClient"), 1u);
  EXPECT_EQ(tray->Count("SetAuthKey"), 0u);
  EXPECT_EQ(tray->Count("stopService"), 1u);
}

// The processor answers, but without the result RegisterClient must return. Thrift's exception for
// that has to come out of Connect as a status code.
TEST_F(TraySessionTest, ReplyWithoutResultToRegisterClientIsAThriftFailure) {
  auto server = RunTray(std::make_shared<traytest::NoResultProcessor>());
  EXPECT_EQ(TrayClient::Connect(), trayipc::kThriftFailure);
  // The requests then fail the same way, and nothing escapes.
  EXPECT_EQ(trayipc::AskTrayToCloseWindows(), trayipc::kThriftFailure);
  EXPECT_EQ(trayipc::StopTrayService(), trayipc::kThriftFailure);
}

// Talks to the pipe through the generated client directly, since TrayClient would turn the
// exception into a status and hide its text and type.
TEST_F(TraySessionTest, ReplyWithoutFieldZeroRaisesUnknownResult) {
  auto server = RunTray(std::make_shared<traytest::NoResultProcessor>());
  auto pipe = std::make_shared<apache::thrift::transport::TPipe>(
      base::WideToUtf8(traytest::TrayPipePath()));
  auto transport = trayipc::MakeBufferedTransport(pipe);
  nvtray::NvTrayServiceClient client(trayipc::MakeProtocol(transport));
  transport->open();
  nvtray::NvRegResult result;
  try {
    client.RegisterClient(result, "pipe", 1, 2, 1);
    FAIL() << "no exception";
  } catch (const apache::thrift::TApplicationException& e) {
    EXPECT_STREQ(e.what(), "RegisterClient failed: unknown result");
    EXPECT_EQ(e.getType(), apache::thrift::TApplicationException::MISSING_RESULT);
  }
  // Void methods need no result: an empty reply is their success.
  EXPECT_NO_THROW(client.HipsFnCallBack(nvtray::NvEventInfo(), 1));
  EXPECT_NO_THROW(client.ReplyMessage2Srv(1, 2, 3));
}

// Sends the remaining service methods over one registered connection and checks both directions:
// return values inside the lambda, recorded arguments afterwards.
TEST_F(TraySessionTest, OtherServiceCallsRoundTrip) {
  auto tray = std::make_shared<RecordingTray>();
  auto server = RunTray(traytest::TrayProcessor(tray));
  ASSERT_EQ(TrayClient::Connect(), trayipc::kRegistered);
  std::map<int32_t, nvtray::TraySrvArg> scan;
  // Call hands the lambda the connected service client, hence the Connect before it. A result of 1
  // means that the lambda ran through without a transport or protocol failure.
  ASSERT_EQ(TrayClient::Call([&](nvtray::NvTrayServiceClient& service) {
              EXPECT_TRUE(service.ping(5));
              EXPECT_FALSE(service.ping(-5));
              EXPECT_EQ(service.TestValue(21, trayipc::kTrayMagicKey), 42);
              nvtray::NvEventInfo event;
              event.dwEventID = 99;
              // A zero byte and 0xFF show that the field travels as raw bytes, neither cut at the
              // zero nor converted as text. The explicit length 3 keeps the leading zero in the
              // string.
              event.lpData = std::string("\0\xFF\x10", 3);
              service.HipsFnCallBack(event, 123);
              service.ReplyMessage2Srv(7, 8, 9);
              service.ScanMessageToSrv(scan, std::string("\x01\x00\x02", 3));
            }),
            1);
  // Checked before scan[4] is read, because operator[] on a map would insert a default entry for a
  // missing key.
  ASSERT_EQ(scan.count(4), 1u);
  EXPECT_EQ(scan[4].i32Value, 44);
  EXPECT_EQ(scan[4].blobData, std::string("\x01\x00\x02", 3));

  const std::vector<Call> calls = tray->Calls();
  const Call* hips = Find(calls, "HipsFnCallBack");
  ASSERT_NE(hips, nullptr);
  EXPECT_THAT(hips->numbers, ::testing::ElementsAre(99, 123));
  EXPECT_EQ(hips->texts[0], std::string("\0\xFF\x10", 3));
  const Call* reply = Find(calls, "ReplyMessage2Srv");
  ASSERT_NE(reply, nullptr);
  EXPECT_THAT(reply->numbers, ::testing::ElementsAre(7, 8, 9));
}

// A failed connection attempt leaves the client object in place but not open, and must not disturb
// the call-back server, which keeps running on the same pipe.
TEST_F(TraySessionTest, WithNoTrayBothRequestsReportNothingOpenAndChangeNothing) {
  const int32_t handle_before = TraySession::PipeHandleValue();
  EXPECT_EQ(trayipc::AskTrayToCloseWindows(), trayipc::kNotOpen);
  EXPECT_EQ(trayipc::StopTrayService(), trayipc::kNotOpen);
  EXPECT_TRUE(TrayClient::Exists());
  EXPECT_FALSE(TrayClient::IsOpen());
  EXPECT_TRUE(TraySession::ServerThreadRunning());
  // Zero means the server thread had not yet made its pipe at the first reading, so a later value
  // is no change; a handle seen then must still be the same.
  EXPECT_TRUE(handle_before == 0 || TraySession::PipeHandleValue() == handle_before);
}

// The first failure must not be remembered: the next request tries the connection again and
// registers then.
TEST_F(TraySessionTest, ATrayThatAppearsLaterIsReachedByTheNextRequest) {
  EXPECT_EQ(trayipc::StopTrayService(), trayipc::kNotOpen);
  auto tray = std::make_shared<RecordingTray>();
  auto server = RunTray(traytest::TrayProcessor(tray));
  EXPECT_EQ(trayipc::StopTrayService(), 1);
  EXPECT_EQ(tray->Count("RegisterClient"), 1u);
}

// Close has to be repeatable, both with no client at all and after a Connect that found no tray.
TEST_F(TraySessionTest, CloseWithoutAnyRequestAndTwiceIsHarmless) {
  TrayClient::Close();
  EXPECT_FALSE(TrayClient::Exists());
  EXPECT_EQ(TrayClient::Connect(), trayipc::kNotOpen);
  TrayClient::Close();
  TrayClient::Close();
  EXPECT_FALSE(TrayClient::Exists());
}

// Whoever serves the tray pipe is named to the check before anything is sent to it.
TEST_F(TraySessionTest, AServerTheCheckRefusesIsToldNothing) {
  // Shared ownership, because the check stays installed in TrayClient after this body returns, and
  // a reference to a local would then dangle. The next SetUp replaces it.
  auto shown = std::make_shared<std::wstring>();
  TrayClient::SetServerCheck([shown](const std::wstring& image) {
    *shown = image;
    return false;
  });
  auto tray = std::make_shared<RecordingTray>();
  auto server = RunTray(traytest::TrayProcessor(tray));
  // Connect names the refusal itself, while the requests report merely that nothing is open.
  EXPECT_EQ(TrayClient::Connect(), trayipc::kTrayNotTrusted);
  EXPECT_EQ(trayipc::AskTrayToCloseWindows(), trayipc::kNotOpen);
  EXPECT_EQ(trayipc::StopTrayService(), trayipc::kNotOpen);
  EXPECT_TRUE(tray->Calls().empty()) << "registration, key or request reached the server";
  EXPECT_TRUE(base::EqualsNoCase(*shown, base::ModulePath())) << "the check was shown " << base::WideToUtf8(*shown);
}

// A missing check counts as a refusal: Connect must fail closed and the tray must record no call.
TEST_F(TraySessionTest, WithoutACheckNoServerIsTrusted) {
  TrayClient::SetServerCheck(nullptr);
  auto tray = std::make_shared<RecordingTray>();
  auto server = RunTray(traytest::TrayProcessor(tray));
  EXPECT_EQ(TrayClient::Connect(), trayipc::kTrayNotTrusted);
  EXPECT_EQ(trayipc::AskTrayToCloseWindows(), trayipc::kNotOpen);
  EXPECT_TRUE(tray->Calls().empty());
}

// Pairs a behaviour of the mute server with the label that SCOPED_TRACE adds to failures of that
// round.
struct StallCase {
  const char* what;
  traytest::MuteServer::After after;
};

// A tray that takes the registration and then never answers, or hangs up: the request
// ends (within the call bound) with nothing open, and the run can go on.
TEST_F(TraySessionTest, ATrayThatStallsOrHangsUpInACallEndsTheRequest) {
  for (const StallCase& c : {StallCase{"never answers", traytest::MuteServer::After::kNeverAnswer},
                             StallCase{"hangs up", traytest::MuteServer::After::kHangUp}}) {
    SCOPED_TRACE(c.what);
    {
      traytest::MuteServer tray(traytest::TrayPipePath(), c.after);
      ASSERT_TRUE(tray.listening());
      // The request runs on a thread of its own so that an endless wait shows up as a failed
      // WaitFinished.
      testing_support::CallOnThread request(
          [] { EXPECT_EQ(trayipc::AskTrayToCloseWindows(), trayipc::kNotOpen); });
      EXPECT_TRUE(request.WaitFinished()) << "the request waits on the tray without end";
      // The received bytes are a raw frame in which the method name stands as plain text, so a
      // substring search is enough to show the request got as far as registering.
      EXPECT_NE(tray.received().find("RegisterClient"), std::string::npos);
      EXPECT_FALSE(TrayClient::IsOpen());
    }
    // Drops the client of this round so that the next one connects and registers afresh with its
    // own server.
    TrayClient::Close();
  }
}

// Registers like the recording tray but hangs in the close broadcast. The entered event tells the
// test that the call has arrived, and the call returns only after Release, so the test decides
// when the tray's thread goes on.
class HangingCloseTray : public RecordingTray {
 public:
  // Both events are manual-reset and start unsignalled: once set they stay set, so a wait that
  // begins after the signal still passes.
  HangingCloseTray()
      : entered_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        release_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  int32_t SendMsg2Users(int32_t, const std::string&, const std::string&, int32_t, int32_t, int32_t,
                        const nvtray::NvWndCopyData&) override {
    ::SetEvent(entered_.get());
    ::WaitForSingleObject(release_.get(), INFINITE);
    return 0;
  }
  HANDLE entered() const { return entered_.get(); }
  void Release() { ::SetEvent(release_.get()); }

 private:
  base::UniqueKernelHandle entered_;
  base::UniqueKernelHandle release_;
};

// Tear-down closes the client while the install thread is still in a call to a hung tray:
// the close waits for that call to run out, and the thread never meets a freed client.
TEST_F(TraySessionTest, ClosingTheClientDuringAHungCallWaitsForTheCallToEnd) {
  auto tray = std::make_shared<HangingCloseTray>();
  auto server = RunTray(traytest::TrayProcessor(tray));
  int result = 99;
  testing_support::CallOnThread request([&result] { result = trayipc::AskTrayToCloseWindows(); });
  // Close must meet a call already in progress. Without this wait it could run before the request
  // had even connected.
  ASSERT_EQ(::WaitForSingleObject(tray->entered(), testing_support::kEventBoundMs), WAIT_OBJECT_0);
  TrayClient::Close();
  EXPECT_FALSE(TrayClient::Exists());
  EXPECT_TRUE(request.WaitFinished());
  EXPECT_EQ(result, trayipc::kThriftFailure);
  // Comes last so that the client's call has to end by its own time limit, not through an answer.
  // The tray's thread waits without a limit and needs this signal to return.
  tray->Release();
}

// Uses no fixture, as the tests of this group make the Prepare, Start, Stop and Release calls
// themselves. Release returns true only when it had a name to free, so the second call gives
// false.
TEST(TraySessionLifecycle, ReleaseTwiceFreesTheNameOnce) {
  ASSERT_EQ(TraySession::Prepare(), 1);
  TraySession::Start();
  EXPECT_FALSE(TraySession::CallbackPipeName().empty());
  TraySession::Stop();
  EXPECT_TRUE(TraySession::Release());
  EXPECT_TRUE(TraySession::CallbackPipeName().empty());
  EXPECT_FALSE(TraySession::Release());
  EXPECT_TRUE(TraySession::CallbackPipeName().empty());
}

// Before Prepare there is no name, so Release gives false; after Prepare alone there is one to
// free, though no thread was ever started.
TEST(TraySessionLifecycle, StopAndReleaseWithoutStartDoNothingHarmful) {
  TraySession::Stop();
  EXPECT_FALSE(TraySession::Release());
  ASSERT_EQ(TraySession::Prepare(), 1);
  TraySession::Stop();
  EXPECT_FALSE(TraySession::ServerThreadRunning());
  EXPECT_TRUE(TraySession::Release());
}

TEST(TraySessionLifecycle, CallbackNameIsOfThisProcess) {
  ASSERT_EQ(TraySession::Prepare(), 1);
  wchar_t prefix[32];
  // Process id 6700 (0x1A2C) gives the group 00001A2C. The prefix is 10 + 8 + 11 = 29 characters,
  // which fits the 32 with its terminator.
  std::swprintf(prefix, 32, L"\\\\.\\pipe\\{%08X-82EF-4BCF-",
                static_cast<unsigned>(::GetCurrentProcessId()));
  EXPECT_EQ(TraySession::CallbackPipeName().rfind(prefix, 0), 0u);
  EXPECT_TRUE(TraySession::Release());
}

// Stop follows Start with no wait for the pipe, so it can arrive while the server is still coming
// up. The stop request must not be lost then, or the thread would have to be terminated.
TEST(TraySessionLifecycle, StopComesBeforeTheServerIsUpAndStillEndsIt) {
  ASSERT_EQ(TraySession::Prepare(), 1);
  const traytest::SessionServerThread server = traytest::SessionServerThread::Start();
  // An empty handle would also make EndedOnItsOwn return false, so a thread that was not found is
  // reported separately.
  ASSERT_TRUE(server.found());
  TraySession::Stop();
  EXPECT_TRUE(server.EndedOnItsOwn()) << "the server thread had to be ended by force";
  EXPECT_FALSE(TraySession::ServerThreadRunning());
  EXPECT_TRUE(TraySession::Release());
}

}  // namespace
