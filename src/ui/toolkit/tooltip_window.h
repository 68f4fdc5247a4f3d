// CSomToolTipAdpater: the common-controls tooltip window of a host. Attached to the host's
// control manager (CSomWndManager::SetToolTipWindow), it learns of the tools the controls
// register; each tool asks its host for the text (TTN_GETDISPINFOW, answered by the
// manager through the control's OnGetToolTipText).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "ui/toolkit/tool_registry.h"

namespace toolkit {

class CSomToolTipAdpater : public IToolTipWindow {
 public:
  CSomToolTipAdpater() = default;
  ~CSomToolTipAdpater();
  CSomToolTipAdpater(const CSomToolTipAdpater&) = delete;
  CSomToolTipAdpater& operator=(const CSomToolTipAdpater&) = delete;

  // Creates the tooltip window for `owner`, the host that receives the text requests.
  // Tips show even while the owner is inactive, and "&" is shown as typed. False on failure.
  bool Create(HWND owner, HINSTANCE instance = nullptr);
  // Destroys the tooltip window (also done by the destructor, and by the system when the
  // owner goes).
  void Destroy();

  void Activate(bool active);
  // Hands a mouse message of the thread to the tooltip, which shows and hides on it.
  void RelayEvent(const MSG& msg);

  void AddTool(UINT tool_id, const RECT& rect) override;
  void RemoveTool(UINT tool_id) override;

  HWND window() const { return window_; }
  HWND owner() const { return owner_; }

 private:
  TOOLINFOW ToolInfo(UINT tool_id) const;

  HWND window_ = nullptr;
  HWND owner_ = nullptr;
  HINSTANCE instance_ = nullptr;
};

}  // namespace toolkit
