// Handing the install folder to the worker: StartInstall answers at once when the worker
// has no thread or no window, instead of waiting for a window that never comes.
#include <windows.h>

#include <gtest/gtest.h>

#include "engine/install_proc.h"
#include "engine/worker_thread.h"

namespace {

const wchar_t kFolder[] = L"C:\\Tovren Worker Test\\Brightwall";

// A worker whose work folder goes away with the test.
struct Worker {
  engine::CInstallProc proc;
  ~Worker() {
    proc.StopThread(INFINITE);
    proc.RemoveWorkFolder();
  }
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

TEST(WorkerStart, FolderReachesAWorkerWhoseWindowExists) {
  Worker worker;
  ASSERT_TRUE(worker.proc.StartThread());
  EXPECT_TRUE(worker.proc.StartInstall(nullptr, kFolder));
  worker.proc.StopThread(INFINITE);
  EXPECT_EQ(worker.proc.install_dir, kFolder);
}

TEST(WorkerStart, WorkerWithoutThreadRefusesTheFolder) {
  Worker worker;
  EXPECT_FALSE(worker.proc.StartInstall(nullptr, kFolder));
}

TEST(WorkerStart, WorkerWhoseWindowCannotBeCreatedRefusesTheFolder) {
  RefusedWorkerWindows refused;
  ASSERT_TRUE(refused.registered());
  Worker worker;
  ASSERT_TRUE(worker.proc.StartThread());
  EXPECT_FALSE(worker.proc.StartInstall(nullptr, kFolder));
  EXPECT_EQ(worker.proc.window(), nullptr);
}

}  // namespace
