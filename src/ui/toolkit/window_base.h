// The link between a window and the C++ object that answers its messages. Windows of a
// class registered with RegisterWindowClass (window_class.h) derive from WindowBase, dialogs
// built from a template from DialogBase; both route every message, from the very first
// one, to the object's HandleMessage, a plain switch in the derived class.
#pragma once

#include <windows.h>

namespace toolkit {

class MessageTarget {
 public:
  MessageTarget() = default;
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  HWND hwnd() const { return hwnd_; }

 protected:
  virtual ~MessageTarget() = default;

  // The message map. Returns true when the message was handled; `result` is then its
  // answer. False lets the system's default processing run.
  virtual bool HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) = 0;
  // After the window's last message: the window is gone and the object unlinked (it may
  // delete itself here).
  virtual void OnFinalMessage(HWND /*window*/) {}

  // The window being created on this thread takes this object as its first message
  // arrives; the slot is cleared when the creating call returns.
  class PendingLink {
   public:
    explicit PendingLink(MessageTarget* target);
    ~PendingLink();
    PendingLink(const PendingLink&) = delete;
    PendingLink& operator=(const PendingLink&) = delete;
  };

  // The object linked to `window` through `slot` (GWLP_USERDATA or DWLP_USER), or the
  // pending one, which is then linked.
  static MessageTarget* Find(HWND window, int slot);
  // `window` when it is linked to this object; otherwise it is destroyed and null answered.
  HWND KeepIfLinked(HWND window);
  // Runs the map; after WM_NCDESTROY unlinks the object and calls OnFinalMessage.
  bool Dispatch(HWND window, int slot, UINT msg, WPARAM wparam, LPARAM lparam,
                LRESULT& result);

 private:
  HWND hwnd_ = nullptr;
};

class WindowBase : public MessageTarget {
 public:
  // A window still open is unlinked first (later messages take the default path) and then
  // destroyed. Derived classes that need WM_DESTROY destroy their window themselves.
  ~WindowBase() override;

  // Creates a window of a class registered through window_class.h. `rect` null: the
  // system's default position and size. Returns null on failure.
  HWND Create(const wchar_t* class_name, HWND owner, const RECT* rect, const wchar_t* caption,
              DWORD style, DWORD ex_style, HINSTANCE instance = nullptr);
  BOOL DestroyWindow();

  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
  static WindowBase* FromHandle(HWND window);
};

class DialogBase : public MessageTarget {
 public:
  ~DialogBase() override;

  // Runs the system's modal dialog loop on `dialog_template` (owner `parent`); the answer is
  // the code given to EndDialog, or -1 when the dialog could not be created.
  INT_PTR RunModal(const DLGTEMPLATE* dialog_template, HWND parent, LPARAM init_param);
  // Creates the dialog modeless; null on failure.
  HWND CreateModeless(const DLGTEMPLATE* dialog_template, HWND parent, LPARAM init_param);
  // Ends a modal run with `code`.
  bool EndDialog(INT_PTR code);
  // The init parameter of the current or last run.
  LPARAM init_param() const { return init_param_; }

  static INT_PTR CALLBACK DialogProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
  static DialogBase* FromHandle(HWND window);

 private:
  LPARAM init_param_ = 0;
};

}  // namespace toolkit
