// Starting the worker: StartInstall answers at once when there is no install folder or
// the worker has no thread or no window, instead of waiting for a window that never comes.
#include <windows.h>

#include <gtest/gtest.h>

#include "data/lang_config.h"
#include "engine/install_proc.h"
#include "engine/worker_thread.h"

namespace {

const wchar_t kFolder[] = L"C:\\Tovren Worker Test\\Brightwall";

// A worker whose work folder goes away with the test, installing into kFolder.
struct Worker {
  Worker() { data::LangConfig().SetInstallDir(kFolder, false); }
  ~Worker() {
    proc.StopThread(INFINITE);
    proc.RemoveWorkFolder();
    data::LangConfig().SetInstallDir(L"", false);
  }
  engine::CInstallProc proc{engine::ChooseWorkFolder()};
};

// A message-only window of the test's thread that keeps the progress the worker posts.
class ProgressWindow {
 public:
  ProgressWindow()
      : window_(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr)) {}
  ~ProgressWindow() { ::DestroyWindow(window_); }
  HWND get() const { return window_; }
  // The last progress position among the posted messages; -1 when none came.
  int LastPosition() const {
    int last = -1;
    MSG msg;
    while (::PeekMessageW(&msg, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
      if (LOWORD(msg.wParam) == engine::kProgressCommand) last = LOWORD(msg.lParam);
    }
    return last;
  }

 private:
  HWND window_;
};

// A window class of the workers' name whose windows refuse to be created: the worker
// thread then ends without a window, as when the system cannot create one.
class RefusedWorkerWindows {
 public:
  RefusedWorkerWindows() {
    ::UnregisterClassW(engine::kWorkerWindowClass, ::GetModuleHandleW(nullptr));
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = &Refuse;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = engine::kWorkerWindowClass;
    registered_ = ::RegisterClassExW(&wc) != 0;
  }
  ~RefusedWorkerWindows() {
    ::UnregisterClassW(engine::kWorkerWindowClass, ::GetModuleHandleW(nullptr));
  }
  bool registered() const { return registered_; }

 private:
  static LRESULT CALLBACK Refuse(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) return FALSE;
    return ::DefWindowProcW(window, message, wparam, lparam);
  }
  bool registered_ = false;
};

// The test program carries no payload: the worker's run ends at once, and says so.
TEST(WorkerStart, StartReachesAWorkerWhoseWindowExists) {
  ProgressWindow progress;
  Worker worker;
  ASSERT_TRUE(worker.proc.StartThread());
  EXPECT_TRUE(worker.proc.StartInstall(progress.get()));
  worker.proc.StopThread(INFINITE);
  EXPECT_EQ(progress.LastPosition(), 100);
}

TEST(WorkerStart, WorkerWithoutThreadRefusesTheStart) {
  Worker worker;
  EXPECT_FALSE(worker.proc.StartInstall(nullptr));
}

TEST(WorkerStart, NoInstallFolderRefusesTheStart) {
  Worker worker;
  data::LangConfig().SetInstallDir(L"", false);
  ASSERT_TRUE(worker.proc.StartThread());
  EXPECT_FALSE(worker.proc.StartInstall(nullptr));
}

TEST(WorkerStart, WorkerWhoseWindowCannotBeCreatedRefusesTheStart) {
  RefusedWorkerWindows refused;
  ASSERT_TRUE(refused.registered());
  Worker worker;
  ASSERT_TRUE(worker.proc.StartThread());
  EXPECT_FALSE(worker.proc.StartInstall(nullptr));
  EXPECT_EQ(worker.proc.window(), nullptr);
}

}  // namespace
