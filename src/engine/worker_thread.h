// A thread that owns a message-only window and pumps its messages. The derived class
// answers the window's messages in ProcessWindowMessage.
#pragma once

#include <windows.h>

#include "base/message_loop.h"
#include "base/scoped_handle.h"

namespace engine {

// The window class of every worker's message-only window.
constexpr wchar_t kWorkerWindowClass[] = L"BrightwallWorkerWindow";

template <typename T>
class CSomWorkerThread {
 public:
  CSomWorkerThread() = default;
  virtual ~CSomWorkerThread() { StopThread(INFINITE); }
  CSomWorkerThread(const CSomWorkerThread&) = delete;
  CSomWorkerThread& operator=(const CSomWorkerThread&) = delete;

  // Returns true when the message was handled; `result` is then the window's answer.
  virtual bool ProcessWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    LRESULT* result) = 0;
  virtual bool OnThreadStart() { return true; }
  virtual void OnThreadEnd() {}

  // Starts the thread, which creates the window. False when the thread could not start.
  bool StartThread() {
    thread_.reset(::CreateThread(nullptr, 0, &CSomWorkerThread::ThreadMain, this, 0, &thread_id_));
    return thread_.valid();
  }

  // Asks the thread to end and waits up to `limit` milliseconds for it.
  void StopThread(DWORD limit) {
    if (!thread_) return;
    if (::WaitForSingleObject(thread_.get(), 0) == WAIT_TIMEOUT) {
      if (!::PostThreadMessageW(thread_id_, WM_QUIT, 0, 0)) {
        ::Sleep(100);
        ::PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
      }
      ::WaitForSingleObject(thread_.get(), limit);
    }
    thread_.reset();
  }

  HWND window() const { return window_; }

 protected:
  // The running (or ended) thread; null when none was started. It is signalled once the
  // thread has ended, with or without its window.
  HANDLE thread() const { return thread_.get(); }

  // Creates the message-only window on the calling thread.
  HWND CreateMessageWindow() {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = &CSomWorkerThread::WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kWorkerWindowClass;
    ::RegisterClassExW(&wc);  // fails harmlessly when it is already registered
    return ::CreateWindowExW(0, kWorkerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             ::GetModuleHandleW(nullptr), this);
  }

 private:
  static DWORD WINAPI ThreadMain(void* parameter) {
    auto* self = static_cast<CSomWorkerThread*>(parameter);
    ::CoInitialize(nullptr);
    if (self->CreateMessageWindow() && self->OnThreadStart()) {
      base::RunMessageLoop();
      self->OnThreadEnd();
    }
    if (self->window_) ::DestroyWindow(self->window_);
    ::CoUninitialize();
    return 0;
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      static_cast<CSomWorkerThread*>(create->lpCreateParams)->window_ = window;
    }
    auto* self = reinterpret_cast<CSomWorkerThread*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT result = 0;
    if (self && self->ProcessWindowMessage(window, message, wparam, lparam, &result)) return result;
    if (message == WM_NCDESTROY && self) self->window_ = nullptr;
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  base::UniqueKernelHandle thread_;
  DWORD thread_id_ = 0;
  HWND window_ = nullptr;
};

}  // namespace engine
