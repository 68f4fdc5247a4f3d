/*
 * Plays a tray that stops responding. A background thread waits for one client, stores what a
 * single read returns, signals the arrival, and then disconnects or holds the pipe open until the
 * destructor sets the release event. Pipe operations are overlapped so that this release can also
 * break off a pending connect or read. The lock guards the received bytes, which the thread writes
 * and received() copies.
 */
#include "mute_server.h"

namespace traytest {

MuteServer::MuteServer(std::wstring pipe_path, After after)
    : pipe_path_(std::move(pipe_path)),
      after_(after),
      pipe_(::CreateNamedPipeW(pipe_path_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE |
                                   FILE_FLAG_OVERLAPPED,
                               PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                               nullptr)),
      arrived_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      release_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  ::InitializeCriticalSection(&lock_);
  // Started last, once the events and the lock it uses exist. Without a pipe there is no thread,
  // hence the joinable() test in the destructor.
  if (pipe_) thread_ = std::thread([this] { Serve(); });
}

MuteServer::~MuteServer() {
  ::SetEvent(release_.get());
  if (thread_.joinable()) thread_.join();
  ::DeleteCriticalSection(&lock_);
}

std::string MuteServer::received() {
  ::EnterCriticalSection(&lock_);
  std::string copy = received_;
  ::LeaveCriticalSection(&lock_);
  return copy;
}

// Waits for the pending call on the pipe or the release; false on release or failure.
bool MuteServer::Finish(BOOL started, OVERLAPPED* overlapped, DWORD* bytes) {
  if (!started && ::GetLastError() != ERROR_IO_PENDING) return false;
  HANDLE waits[2] = {overlapped->hEvent, release_.get()};
  // If both events are set, the lower index wins and the finished operation counts. On release the
  // cancelled operation is waited for, because the OVERLAPPED and the read buffer are on Serve's
  // stack.
  if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
    ::CancelIo(pipe_.get());
    ::GetOverlappedResult(pipe_.get(), overlapped, bytes, TRUE);
    return false;
  }
  return ::GetOverlappedResult(pipe_.get(), overlapped, bytes, FALSE) != FALSE;
}

void MuteServer::Serve() {
  base::UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED overlapped{};
  overlapped.hEvent = event.get();
  DWORD bytes = 0;
  BOOL started = ::ConnectNamedPipe(pipe_.get(), &overlapped);
  // A client that came first is connected already, with nothing pending.
  const bool came_first = !started && ::GetLastError() == ERROR_PIPE_CONNECTED;
  if (!came_first && !Finish(started, &overlapped, &bytes)) return;

  char buffer[4096];
  overlapped = OVERLAPPED{};
  overlapped.hEvent = event.get();
  ::ResetEvent(event.get());
  started = ::ReadFile(pipe_.get(), buffer, sizeof(buffer), nullptr, &overlapped);
  if (!Finish(started, &overlapped, &bytes)) return;
  ::EnterCriticalSection(&lock_);
  received_.append(buffer, bytes);
  ::LeaveCriticalSection(&lock_);
  ::SetEvent(arrived_.get());
  if (after_ == After::kHangUp) {
    ::DisconnectNamedPipe(pipe_.get());
    return;
  }
  ::WaitForSingleObject(release_.get(), INFINITE);
}

}  // namespace traytest
