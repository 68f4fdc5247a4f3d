// The installer's call-back server, reached over its real pipe in the prefix.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thrift/transport/TPipe.h>

// After the library's headers, which bring in windows.h in the order they need.
// clang-format off
#include <sddl.h>
// clang-format on

#include <functional>
#include <memory>
#include <vector>

#include "NvTrayClient.h"
#include "base/strings.h"
#include "raw_pipe.h"
#include "session_thread.h"
#include "support/waiting.h"
#include "trayipc/tray_session.h"
#include "trayipc/wire_settings.h"

namespace {

using trayipc::TraySession;
using traytest::Header;
using traytest::I16;
using traytest::I32;
using traytest::Str;

// Drives the installer's call-back server the way clients do: through a generated Thrift client
// for well-formed calls, and through raw pipe handles for malformed, slow or silent ones. The
// session is reached through static TraySession calls, so each fixture test prepares it, starts
// the server thread and waits for a pipe before connecting, then stops and releases it. Several
// tests that misuse a connection end with a normal call from a fresh client, which shows that the
// server still serves. The last test does without the fixture because it must hold the pipe name
// before the server starts.
class CallbackServerTest : public ::testing::Test {
 protected:
  // The server creates its pipe on its own thread, so a client connecting right after Start could
  // find none. The handle value is 0 until an instance exists. A fatal failure here keeps the test
  // body from running.
  void SetUp() override {
    ASSERT_EQ(TraySession::Prepare(), 1);
    server_thread_ = traytest::SessionServerThread::Start();
    ASSERT_TRUE(testing_support::WaitUntil([] { return TraySession::PipeHandleValue() != 0; }))
        << "the server never created its pipe";
  }
  // googletest runs this even when SetUp or the test body failed. One test calls Stop itself, so
  // Stop has to bear a second call.
  void TearDown() override {
    TraySession::Stop();
    TraySession::Release();
  }

  // A generated client on the call-back pipe, as the tray builds it.
  struct Caller {
    std::shared_ptr<apache::thrift::transport::TTransport> transport;
    std::unique_ptr<nvtray::NvTrayClientClient> client;
  };
  // The transport and protocol come from the product's own wire helpers, so the test client
  // follows any change made there. A pipe that cannot be opened makes open() throw, which
  // googletest reports as a failure of the calling test.
  static Caller Connect() {
    Caller caller;
    auto pipe = std::make_shared<apache::thrift::transport::TPipe>(
        base::WideToUtf8(TraySession::CallbackPipeName()));
    caller.transport = trayipc::MakeBufferedTransport(pipe);
    caller.client =
        std::make_unique<nvtray::NvTrayClientClient>(trayipc::MakeProtocol(caller.transport));
    caller.transport->open();
    return caller;
  }

  traytest::SessionServerThread server_thread_;
};

// The overload for bool keeps the answer types apart: SetTrayIcon has to give "true", while
// SkinMessageBox gives "1". With the integer version alone, both would read "1".
std::string Text(bool value) { return value ? "true" : "false"; }
std::string Text(int32_t value) { return std::to_string(value); }

// The methods return different types, so each call turns its result into text and one loop can
// compare them all.
struct HandlerCase {
  const char* method;
  std::function<std::string(nvtray::NvTrayClientClient&)> call;
  const char* answer;
};

TEST_F(CallbackServerTest, EveryCallBackIsAnsweredAsTheInstallerDoes) {
  nvtray::NvEventInfo event;
  event.dwEventID = 12;
  // The length is passed because the data starts with a zero byte; built from the bare literal,
  // the string would be empty.
  event.lpData = std::string("\x00\x01\x02", 3);
  nvtray::NvWndCopyData copy;
  copy.dwMsgID = 5;
  copy.blobBuffer = "x";
  const HandlerCase cases[] = {
      {"SetTrayIcon", [](auto& c) { return Text(c.SetTrayIcon(3)); }, "true"},
      {"SetTipText", [](auto& c) { return Text(c.SetTipText("tip")); }, "true"},
      {"ShowBallon", [](auto& c) { return Text(c.ShowBallon("t", "x", 1, 2)); }, "true"},
      {"SkinMessageBox", [](auto& c) { return Text(c.SkinMessageBox("t", "c", 4)); }, "1"},
      {"SetTrayData",
       [](auto& c) {
         c.SetTrayData("k", "v");
         return std::string("void");
       },
       "void"},
      {"GetTrayData",
       [](auto& c) {
         // Filled beforehand so that a reply which leaves the string alone shows up as "[not
         // cleared]" instead of passing for an empty answer.
         std::string value = "not cleared";
         c.GetTrayData(value, "k");
         return "[" + value + "]";
       },
       "[]"},
      {"AVMessageToCli", [](auto& c) { return Text(c.AVMessageToCli("body", 77)); }, "1"},
      {"TestValueClient", [](auto& c) { return Text(c.TestValueClient(7, 9)); }, "7"},
      {"TestValueClient negative", [](auto& c) { return Text(c.TestValueClient(-42, 0)); }, "-42"},
      {"HipsCreateNotifyWnd", [&](auto& c) { return Text(c.HipsCreateNotifyWnd(event, 8)); },
       "false"},
      {"SetAuthKey", [](auto& c) { return Text(c.SetAuthKey(1, 2, 3)); }, "1"},
      {"PostMessage", [](auto& c) { return Text(c.PostMessage("c", "w", 1, 2, 3)); }, "0"},
      {"SendMessage", [](auto& c) { return Text(c.SendMessage("c", "w", 1, 2, 3, 4)); }, "0"},
      {"UDiskMessageToCli", [](auto& c) { return Text(c.UDiskMessageToCli("u")); }, "1"},
      {"PostCopyDataMessage",
       [&](auto& c) { return Text(c.PostCopyDataMessage("c", "w", 1, 2, copy)); }, "0"},
      {"ScanMessageToCli", [](auto& c) { return Text(c.ScanMessageToCli("s")); }, "1"},
  };
  // One connection carries the whole table, so a call that left unread or surplus bytes behind
  // would upset the ones after it.
  Caller caller = Connect();
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(c.method);
    EXPECT_EQ(c.call(*caller.client), c.answer);
  }
}

TEST_F(CallbackServerTest, TestValueClientSevenNineAnswersSeven) {
  Caller caller = Connect();
  EXPECT_EQ(caller.client->TestValueClient(7, 9), 7);
}

TEST_F(CallbackServerTest, MessagesFarLargerThanTheBuffersCrossThePipe) {
  Caller caller = Connect();
  // 511 and 513 lie on either side of 512, the default buffer size of Thrift's buffered transport;
  // the last size is 1,048,576 bytes, which has to cross in many pieces.
  for (size_t size : {size_t{511}, size_t{513}, size_t{4096}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(caller.client->AVMessageToCli(std::string(size, '\x5A'), 1), 1);
  }
}

TEST_F(CallbackServerTest, AStringAboveTheLimitIsRefusedAndTheServerGoesOn) {
  {
    Caller caller = Connect();
    // One byte over the limit is enough. The test accepts whichever exception the client meets,
    // and the block closes this connection before the next one is opened.
    EXPECT_ANY_THROW(caller.client->AVMessageToCli(std::string(trayipc::kStringLimit + 1, 'x'), 1));
  }
  Caller caller = Connect();
  EXPECT_EQ(caller.client->TestValueClient(7, 9), 7);
}

TEST_F(CallbackServerTest, SeveralClientsAtOnceAreServed) {
  // The three connections are open together and are used in the order 1, 3, 2, so the server may
  // not tie its progress to the order of arrival or wait for an earlier client to leave.
  Caller first = Connect();
  Caller second = Connect();
  Caller third = Connect();
  EXPECT_EQ(first.client->TestValueClient(1, 0), 1);
  EXPECT_EQ(third.client->TestValueClient(3, 0), 3);
  EXPECT_EQ(second.client->TestValueClient(2, 0), 2);
}

TEST_F(CallbackServerTest, UnknownMethodIsAnsweredWithAnApplicationException) {
  base::UniqueFileHandle pipe = traytest::OpenRawPipe(TraySession::CallbackPipeName());
  ASSERT_TRUE(pipe);
  // The header announces a call, and the zero byte is the stop mark of an empty argument
  // structure. The request is complete, so only its method name is at fault.
  ASSERT_TRUE(traytest::WriteRaw(pipe.get(), Header(1, "Nope") + std::string(1, '\0')));
  const std::string reply = traytest::ReadAvailable(pipe.get(), testing_support::kEventBoundMs);
  ASSERT_GE(reply.size(), 4u);
  // In Thrift's binary protocol the high half, 0x8001, is the version and the low byte the message
  // type: 1 is a call, 2 a reply, 3 an exception, 4 a one-way call.
  EXPECT_EQ(reply.substr(0, 4), I32(0x80010003u)) << "an exception message";
  EXPECT_NE(reply.find("Invalid method name: 'Nope'"), std::string::npos);
}

// The bytes are a std::string because many frames contain zeros; the label goes into the failure
// trace.
struct HostileFrame {
  const char* what;
  std::string bytes;
};

std::vector<HostileFrame> HostileFrames() {
  std::string deep = Header(1, "TestValueClient");
  // Each round adds three bytes: 0x0C, the type of a structure field, and a field id of 1. After
  // 4000 rounds the frame has opened 4000 levels in 12,000 bytes and closed none, so a reader that
  // skips unknown fields by recursion would go that deep.
  for (int i = 0; i < 4000; ++i) deep += std::string(1, '\x0C') + I16(1);
  // A first word with its top bit set carries a version, otherwise it is read as the length of an
  // old-style name; 0xFFFFFFFB as a length is -5. In the arguments, 0x08 marks a 32-bit integer,
  // 0x0B a string, 0x0D a map and 0x0F a list. Several frames announce sizes they never deliver:
  // 0x38000000 promises 939,524,096 bytes and three follow.
  return {
      {"garbage", std::string(64, '\xAB')},
      {"bad version", I32(0x80020001u) + Str("TestValueClient") + I32(0)},
      {"old-style name longer than any message", I32(0x7FFFFFF0u) + "abc"},
      {"negative name length", I32(0x80010001u) + I32(0xFFFFFFFBu)},
      {"a reply sent to the server", Header(2, "TestValueClient") + std::string(1, '\0')},
      {"a one-way message", Header(4, "TestValueClient") + std::string(1, '\0')},
      {"structures nested beyond any limit", deep},
      {"list of two thousand million elements",
       Header(1, "TestValueClient") + "\x0F" + I16(3) + "\x08" + I32(0x7FFFFFFFu)},
      {"binary of 900 megabytes that never come",
       Header(1, "AVMessageToCli") + "\x0B" + I16(1) + I32(0x38000000u) + "abc"},
      {"binary of two gigabytes",
       Header(1, "AVMessageToCli") + "\x0B" + I16(1) + I32(0x7FFFFFFFu) + "abc"},
      {"map with negative size",
       Header(1, "ScanMessageToCli") + "\x0D" + I16(9) + "\x08\x0C" + I32(0x80000000u)},
      {"truncated arguments", Header(1, "TestValueClient") + "\x08" + I16(1) + "\x00"},
      {"header only, then silence", Header(1, "TestValueClient")},
      {"empty", ""},
  };
}

TEST_F(CallbackServerTest, SurvivesABurstOfMalformedFrames) {
  const std::vector<HostileFrame> frames = HostileFrames();
  // Three rounds of 14 frames make 42 connections, more than the ten instances the pipe allows, so
  // the server must free the instance of a broken connection to get through.
  for (int round = 0; round < 3; ++round) {
    for (const HostileFrame& frame : frames) {
      SCOPED_TRACE(frame.what);
      base::UniqueFileHandle pipe = traytest::OpenRawPipe(TraySession::CallbackPipeName());
      ASSERT_TRUE(pipe) << "the server stopped taking clients";
      // The result is left unchecked because the server may hang up before it has taken the whole
      // frame. The handle closes at the end of each pass.
      traytest::WriteRaw(pipe.get(), frame.bytes);
    }
  }
  ASSERT_TRUE(TraySession::ServerThreadRunning());
  Caller caller = Connect();
  EXPECT_EQ(caller.client->TestValueClient(7, 9), 7);
}

TEST_F(CallbackServerTest, AClientThatNeverSpeaksHoldsUpNeitherOthersNorStop) {
  base::UniqueFileHandle silent = traytest::OpenRawPipe(TraySession::CallbackPipeName());
  ASSERT_TRUE(silent);
  {
    Caller caller = Connect();
    EXPECT_EQ(caller.client->TestValueClient(11, 0), 11);
  }
  ASSERT_TRUE(server_thread_.found());
  // The silent client is still connected here, so Stop must also end a read that would otherwise
  // go on waiting.
  TraySession::Stop();
  EXPECT_FALSE(TraySession::ServerThreadRunning());
  EXPECT_TRUE(server_thread_.EndedOnItsOwn()) << "the server thread had to be ended by force";
}

TEST_F(CallbackServerTest, PipeHandleIsReportedForTheInstanceBeingWaitedOn) {
  // Read before connecting, as the value may change as soon as a client is taken.
  const int32_t first = TraySession::PipeHandleValue();
  Caller caller = Connect();
  EXPECT_EQ(caller.client->TestValueClient(1, 1), 1);
  // Taking a client makes the server create and report the next instance.
  EXPECT_TRUE(testing_support::WaitUntil([first] {
    return TraySession::PipeHandleValue() != first;
  })) << "no new pipe instance was reported";
  // -1 is INVALID_HANDLE_VALUE as a 32-bit number, which would mean that creating the next
  // instance had failed.
  EXPECT_NE(TraySession::PipeHandleValue(), -1);
}

TEST_F(CallbackServerTest, PipeIsMessageTypeWithTenInstances) {
  base::UniqueFileHandle pipe = traytest::OpenRawPipe(TraySession::CallbackPipeName());
  ASSERT_TRUE(pipe);
  DWORD flags = 0, out_size = 0, in_size = 0, instances = 0;
  // The last value is the maximum set when the pipe was created, not the number of instances open
  // now.
  ASSERT_TRUE(::GetNamedPipeInfo(pipe.get(), &flags, &out_size, &in_size, &instances));
  EXPECT_TRUE(flags & PIPE_TYPE_MESSAGE);
  EXPECT_EQ(instances, 10u);
}

TEST_F(CallbackServerTest, PipeAdmitsOnlySystemAdministratorsAndTheInteractiveUser) {
  base::UniqueFileHandle pipe = traytest::OpenRawPipe(TraySession::CallbackPipeName());
  ASSERT_TRUE(pipe);
  // The first call has no buffer and only reports the size needed; the second fills a buffer of
  // that size.
  DWORD needed = 0;
  ::GetKernelObjectSecurity(pipe.get(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  ASSERT_GT(needed, 0u);
  std::vector<unsigned char> descriptor(needed);
  ASSERT_TRUE(::GetKernelObjectSecurity(pipe.get(), DACL_SECURITY_INFORMATION, descriptor.data(),
                                        needed, &needed));
  wchar_t* sddl = nullptr;
  ASSERT_TRUE(::ConvertSecurityDescriptorToStringSecurityDescriptorW(
      descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &sddl, nullptr));
  // The system allocates the text with LocalAlloc; the owner frees it even when a check fails.
  base::UniqueLocalMemory owned(sddl);
  const std::wstring text = sddl;
  // In the text form an entry ends with its trustee: WD is everyone, AN anonymous, SY the local
  // system, BA the administrators, IU interactive users and NU network logons. An entry starting
  // with "(D;" denies.
  EXPECT_EQ(text.find(L";;;WD)"), std::wstring::npos) << "everyone may connect: " << text;
  EXPECT_EQ(text.find(L";;;AN)"), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"(D;;"), std::wstring::npos) << "no deny entry for network logons: " << text;
  for (const wchar_t* trustee : {L";;;SY)", L";;;BA)", L";;;IU)", L";;;NU)"})
    EXPECT_NE(text.find(trustee), std::wstring::npos) << trustee << " missing from " << text;
}

}  // namespace

namespace {

// Whether the server has let go of this client's connection: reading then fails with a
// broken pipe instead of waiting.
bool DroppedByTheServer(HANDLE pipe) {
  // Peeking neither waits nor removes data, so it can be repeated until it fails. The result is
  // false if the connection still stands when the wait runs out.
  return testing_support::WaitUntil(
      [pipe] { return !::PeekNamedPipe(pipe, nullptr, 0, nullptr, nullptr, nullptr); });
}

TEST_F(CallbackServerTest, IdleClientsAsManyAsTheWorkersAreDroppedAndAGoodClientIsServed) {
  // The handles stay open in this vector until the test ends, so a broken connection can only come
  // from the server's side.
  std::vector<base::UniqueFileHandle> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(traytest::OpenRawPipe(TraySession::CallbackPipeName()));
    ASSERT_TRUE(idle.back()) << "idle client " << i;
  }
  // Every worker holds an idle client now; the call waits until the first is dropped.
  Caller caller = Connect();
  EXPECT_EQ(caller.client->TestValueClient(13, 0), 13);
  for (size_t i = 0; i < idle.size(); ++i)
    EXPECT_TRUE(DroppedByTheServer(idle[i].get())) << "idle client " << i << " still held";
}

TEST_F(CallbackServerTest, AClientThatSendsItsRequestAByteAtATimeIsCutOff) {
  base::UniqueFileHandle slow = traytest::OpenRawPipe(TraySession::CallbackPipeName());
  ASSERT_TRUE(slow);
  // A well-formed header announcing a method name of 1000 bytes, which then come one by
  // one: each read is short, the request as a whole is what has a bound.
  constexpr size_t kNameLength = 1000;
  ASSERT_TRUE(traytest::WriteRaw(slow.get(), I32(0x80010001u) + I32(kNameLength)));
  bool cut_off = false;
  // At 50 ms a byte the full name would take at least 50 seconds. The loop ends early at the first
  // write that fails.
  for (size_t i = 0; !cut_off && i < kNameLength; ++i) {
    cut_off = !traytest::WriteRaw(slow.get(), "a");
    if (!cut_off) ::Sleep(50);
  }
  // The server may also hang up after the last successful write, which only a look at the pipe
  // reveals.
  EXPECT_TRUE(cut_off || DroppedByTheServer(slow.get())) << "the slow client is still served";
  Caller caller = Connect();
  EXPECT_EQ(caller.client->TestValueClient(17, 0), 17);
}

TEST_F(CallbackServerTest, GarbageDropsOnlyItsOwnConnection) {
  base::UniqueFileHandle garbage = traytest::OpenRawPipe(TraySession::CallbackPipeName());
  ASSERT_TRUE(garbage);
  // The first word is 0xC3C3C3C3: its top bit is set, but the version half is not 0x8001, so four
  // bytes are enough to reject it.
  ASSERT_TRUE(traytest::WriteRaw(garbage.get(), std::string(300, '\xC3')));
  EXPECT_TRUE(DroppedByTheServer(garbage.get()));
  Caller caller = Connect();
  EXPECT_EQ(caller.client->TestValueClient(19, 0), 19);
}

// Another program that created a pipe of our name first must not find our server joining
// its pipe: the tray would then talk to whichever instance it reached.
TEST(CallbackServerSquatted, APipeOfTheSameNameMadeBeforehandMakesTheServerGiveUp) {
  ASSERT_EQ(TraySession::Prepare(), 1);
  // Made before the server thread starts, so the name is taken when the server first tries it. The
  // unlimited instance count leaves room for more, so the server cannot just run into a full pipe.
  base::UniqueFileHandle squatter(::CreateNamedPipeW(
      TraySession::CallbackPipeName().c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_WAIT,
      PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(squatter);
  traytest::SessionServerThread server_thread = traytest::SessionServerThread::Start();
  EXPECT_TRUE(testing_support::WaitUntil([] { return !TraySession::ServerThreadRunning(); }))
      << "the server serves beside the other program's pipe";
  EXPECT_EQ(TraySession::PipeHandleValue(), 0) << "an instance of ours was made";
  TraySession::Stop();
  TraySession::Release();
}

}  // namespace
