// The tooltip registry of a control manager: which control (and which of its tools) each
// tool id of the host's tooltip window stands for.
#pragma once

#include <windows.h>

#include <map>
#include <utility>

namespace toolkit {

class CSomWnd;

// The tooltip window a host may attach to its manager; the registry tells it about tools.
// The window asks for texts through TTN_GETDISPINFOW to the host (LPSTR_TEXTCALLBACKW).
class IToolTipWindow {
 public:
  // `rect` is in the host's client coordinates.
  virtual void AddTool(UINT tool_id, const RECT& rect) = 0;
  virtual void RemoveTool(UINT tool_id) = 0;

 protected:
  ~IToolTipWindow() = default;
};

class CToolRegistry {
 public:
  struct Tool {
    CSomWnd* control = nullptr;
    int sub_id = 0;
    RECT rect{};                 // host coordinates
    bool whole_control = false;  // registered without a rectangle
  };

  // Registers tool `sub_id` of `control`; `rect` is relative to the control (null: the whole
  // control). Returns the new tool id (the smallest unused from 1), or 0 when that tool is
  // already registered.
  UINT Add(CSomWnd* control, int sub_id, const RECT* rect);
  // Forgets every tool of `control`.
  void Remove(CSomWnd* control);
  // Forgets everything without telling the tooltip window (it goes with the host).
  void Clear();
  const Tool* Find(UINT tool_id) const;

  // Not owned; null: tools are only recorded.
  void set_window(IToolTipWindow* window) { window_ = window; }
  IToolTipWindow* window() const { return window_; }

 private:
  std::map<UINT, Tool> tools_;
  std::map<std::pair<CSomWnd*, int>, UINT> ids_;
  IToolTipWindow* window_ = nullptr;
};

}  // namespace toolkit
