// The fetch: the callback's answers, and fetches against a loopback socket of the test's
// own that answers, or accepts and stays silent.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/scoped_handle.h"
#include "report/url_callback.h"
#include "report/url_fetch.h"

namespace {

using namespace report;

// The result starts as S_FALSE, turns to S_OK when the data or the components have arrived, and to
// E_ABORT once the deadline has passed. Returning E_ABORT from OnProgress is what makes URLMON
// cancel the download. Both outcomes set the event; plain progress doesn't.
TEST(CUrlCallback, SignalsTheEndAndCancelsPastItsDeadline) {
  // Manual reset: a successful wait leaves the event set, so it has to be reset by hand before
  // each case or one row's signal would count for the next.
  base::UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE handle = event.get();
  const int64_t later = CUrlCallback::CurrentTime() + 3600;
  struct Case {
    const char* name;
    int64_t deadline;
    ULONG status;
    HRESULT returned;
    HRESULT result;
    bool signalled;
  } cases[] = {
      {"progress", later, BINDSTATUS_DOWNLOADINGDATA, S_OK, S_FALSE, false},
      {"end of data", later, BINDSTATUS_ENDDOWNLOADDATA, S_OK, S_OK, true},
      {"end of components", later, BINDSTATUS_ENDDOWNLOADCOMPONENTS, S_OK, S_OK, true},
      {"past the deadline", 0, BINDSTATUS_ENDDOWNLOADDATA, E_ABORT, E_ABORT, true},
  };
  for (const Case& c : cases) {
    ::ResetEvent(handle);
    CUrlCallback callback(true, c.deadline, &handle);
    EXPECT_EQ(callback.OnProgress(1, 2, c.status, L""), c.returned) << c.name;
    EXPECT_EQ(callback.result(), c.result) << c.name;
    // A timeout of zero only asks for the state of the event and doesn't block.
    EXPECT_EQ(::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0, c.signalled) << c.name;
  }

  ::ResetEvent(handle);
  // With the first argument false the deadline is ignored: 0 lies in the past, yet progress still
  // gets S_OK.
  CUrlCallback without_deadline(false, 0, &handle);
  EXPECT_EQ(without_deadline.OnProgress(1, 2, BINDSTATUS_DOWNLOADINGDATA, L""), S_OK);
  EXPECT_EQ(without_deadline.OnStopBinding(E_FAIL, nullptr), S_OK);
  EXPECT_EQ(without_deadline.result(), S_FALSE);  // the stop leaves the outcome alone
  EXPECT_EQ(::WaitForSingleObject(handle, 0), WAIT_OBJECT_0);

  void* object = &object;
  EXPECT_EQ(without_deadline.QueryInterface(IID_IUnknown, &object), E_NOTIMPL);
  // The callback doesn't count references. Release returns 0 without destroying it, as the next
  // call on the same object shows, so its owner must keep it alive for as long as the fetch can
  // call it.
  EXPECT_EQ(without_deadline.AddRef(), 0u);
  EXPECT_EQ(without_deadline.Release(), 0u);
  EXPECT_EQ(without_deadline.GetBindInfo(nullptr, nullptr), E_NOTIMPL);

  // Without a usable event the calls must still return their normal codes, and an expired deadline
  // must still cancel.
  for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    CUrlCallback no_event(true, 0, &none);
    EXPECT_EQ(no_event.OnStopBinding(S_OK, nullptr), S_OK);
    EXPECT_EQ(no_event.OnProgress(1, 2, BINDSTATUS_ENDDOWNLOADDATA, L""), E_ABORT);
  }
}

// A loopback HTTP server of one connection: it records the request line and either
// answers or holds the connection open without a word until it is destroyed.
class LoopbackServer {
 public:
  explicit LoopbackServer(bool answers) : answers_(answers) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // The zeroed port lets the system pick a free one, so several servers can run side by side;
    // getsockname then tells which port it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener_, 4);
    int length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    stop_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Started last because Serve uses the listener and the stop event at once.
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters. The stop event frees a silent Serve, closing the listener ends an accept
  // that no client has answered, and only then can the join return. Winsock is released after the
  // thread has made its last socket call.
  ~LoopbackServer() {
    ::SetEvent(stop_.get());
    ::closesocket(listener_);
    thread_.join();
    ::WSACleanup();
  }

  std::wstring Url(const std::wstring& path) const {
    return L"http://127.0.0.1:" + std::to_wstring(port_) + path;
  }
  // Waits for the first request line (empty when none came).
  std::string RequestLine() {
    ::WaitForSingleObject(received_.get(), 30000);
    // Serve stores the line before it sets the event, so after a successful wait the string is no
    // longer written to.
    return request_line_;
  }

 private:
  // Runs on the server's own thread and handles a single client; a second connection would get no
  // answer.
  void Serve() {
    SOCKET client = ::accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) return;
    std::string request;
    char buffer[1024];
    // TCP may deliver the header in pieces, so reading goes on until the blank line that ends it.
    // Nothing is expected after that, since a GET has no body.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const int got = ::recv(client, buffer, sizeof(buffer), 0);
      // The client has closed or the read has failed; what came so far is still recorded.
      if (got <= 0) break;
      request.append(buffer, static_cast<size_t>(got));
    }
    request_line_ = request.substr(0, request.find("\r\n"));
    ::SetEvent(received_.get());
    if (answers_) {
      // Content-Length matches the two letters of the body. The send leaves out the terminating
      // zero, which would otherwise be a third byte.
      const char reply[] = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      ::send(client, reply, sizeof(reply) - 1, 0);
    } else {
      ::WaitForSingleObject(stop_.get(), INFINITE);
    }
    ::closesocket(client);
  }

  bool answers_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  base::UniqueKernelHandle stop_;
  // Manual reset, so RequestLine can be called again after the first wait has succeeded.
  base::UniqueKernelHandle received_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::string request_line_;
  std::thread thread_;
};

// The channel value A&b=c reaches the server without being escaped or cut, as the recorded request
// line proves.
TEST(FetchPlain, SendsTheQueryUnchanged) {
  LoopbackServer server(true);
  const std::wstring url = server.Url(L"/safei18n/ins.htm?mid=ab&ch=A&b=c&ue=1&ACP=1252");
  EXPECT_TRUE(FetchPlainWithin(url, 30000));
  EXPECT_EQ(server.RequestLine(), "GET /safei18n/ins.htm?mid=ab&ch=A&b=c&ue=1&ACP=1252 HTTP/1.1");
}

// The server accepts and reads but never replies, so only the limit of 1500 ms can end the fetch.
// The request line is there all the same, because it was sent before the wait for an answer began.
TEST(FetchPlain, ASilentServerIsGivenUpOnAtTheLimit) {
  LoopbackServer server(false);
  EXPECT_FALSE(FetchPlainWithin(server.Url(L"/slow.htm?x=1"), 1500));
  EXPECT_EQ(server.RequestLine(), "GET /slow.htm?x=1 HTTP/1.1");
}

// Unlike FetchPlainWithin, a true result says nothing about success: the empty address and the
// silent server both give true. Only the null address is refused with false.
TEST(FetchBounded, ReturnsWhetherTheFetchRanNotWhatItGot) {
  EXPECT_FALSE(FetchBounded(nullptr, 1000));
  EXPECT_TRUE(FetchBounded(L"", 10000));
  LoopbackServer answering(true);
  EXPECT_TRUE(FetchBounded(answering.Url(L"/nosign.htm?f=a.dll").c_str(), 30000));
  EXPECT_EQ(answering.RequestLine(), "GET /nosign.htm?f=a.dll HTTP/1.1");
  LoopbackServer silent(false);
  EXPECT_TRUE(FetchBounded(silent.Url(L"/nosign.htm?f=b.dll").c_str(), 1500));
  EXPECT_EQ(silent.RequestLine(), "GET /nosign.htm?f=b.dll HTTP/1.1");
}

}  // namespace
