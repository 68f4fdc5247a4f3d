// The thread's message loop with its message filters, and the filter that lets a window
// handle its dialog keys (IsDialogMessage). Modal dialogs run the system's own loop
// (DialogBase::RunModal); this loop serves the top-level windows of a UI thread.
#pragma once

#include <windows.h>

#include <vector>

namespace toolkit {

class IMessageFilter {
 public:
  // True when the message was dealt with and must not be translated and dispatched.
  virtual bool PreTranslateMessage(MSG& msg) = 0;

 protected:
  ~IMessageFilter() = default;
};

class MessageLoop {
 public:
  // The loop of the calling thread (one per thread, made on first use).
  static MessageLoop& ForCurrentThread();

  // Filters are asked last-added first. A filter may add or remove filters while it runs.
  void AddMessageFilter(IMessageFilter* filter);
  void RemoveMessageFilter(IMessageFilter* filter);
  bool HasFilter(const IMessageFilter* filter) const;

  // Offers the message to the filters; true when one of them took it.
  bool PreTranslateMessage(MSG& msg);

  // Pumps messages until WM_QUIT and answers its exit code. A failed GetMessageW is
  // skipped, not taken as the end.
  int Run();

 private:
  std::vector<IMessageFilter*> filters_;
};

// Passes messages to the dialog-key processing of one window (Tab, Enter, Esc...).
class DialogMessageFilter : public IMessageFilter {
 public:
  explicit DialogMessageFilter(HWND window = nullptr) : window_(window) {}
  void set_window(HWND window) { window_ = window; }
  bool PreTranslateMessage(MSG& msg) override;

 private:
  HWND window_;
};

// Keeps a filter registered with the calling thread's loop between Register and
// Unregister (or the end of the owner).
class ScopedMessageFilter {
 public:
  ScopedMessageFilter() = default;
  ~ScopedMessageFilter() { Unregister(); }
  ScopedMessageFilter(const ScopedMessageFilter&) = delete;
  ScopedMessageFilter& operator=(const ScopedMessageFilter&) = delete;

  void Register(IMessageFilter* filter);
  void Unregister();
  bool registered() const { return filter_ != nullptr; }

 private:
  MessageLoop* loop_ = nullptr;
  IMessageFilter* filter_ = nullptr;
};

}  // namespace toolkit
