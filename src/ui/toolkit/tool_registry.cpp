/*
 * Hands out tooltip tool ids and maps them back to controls. tools_ (by id) and ids_ (by control
 * and sub-id) describe the same tools and have to change together; an attached tooltip window is
 * told of additions and single removals.
 */
#include "ui/toolkit/tool_registry.h"

#include "ui/toolkit/som_wnd.h"

namespace toolkit {

UINT CToolRegistry::Add(CSomWnd* control, int sub_id, const RECT* rect) {
  const auto key = std::make_pair(control, sub_id);
  if (ids_.count(key)) return 0;

  // Tool ids are kept in order, so the first gap (or the end) is the smallest free id.
  UINT tool_id = 1;
  // With 1, 2 and 4 in use, the loop stops at 4 and yields 3.
  for (const auto& entry : tools_) {
    if (entry.first != tool_id) break;
    ++tool_id;
  }

  Tool tool;
  tool.control = control;
  tool.sub_id = sub_id;
  const RECT& bounds = control->rect();
  if (rect) {
    tool.rect = *rect;
    ::OffsetRect(&tool.rect, bounds.left, bounds.top);
  } else {
    tool.rect = bounds;
    tool.whole_control = true;
  }
  tools_[tool_id] = tool;
  ids_[key] = tool_id;
  if (window_) window_->AddTool(tool_id, tool.rect);
  return tool_id;
}

void CToolRegistry::Remove(CSomWnd* control) {
  for (auto it = tools_.begin(); it != tools_.end();) {
    if (it->second.control != control) {
      ++it;
      continue;
    }
    // The key is built from the entry, so this must precede its erasure, which also returns the
    // next iterator.
    ids_.erase(std::make_pair(control, it->second.sub_id));
    if (window_) window_->RemoveTool(it->first);
    it = tools_.erase(it);
  }
}

void CToolRegistry::Clear() {
  tools_.clear();
  ids_.clear();
}

const CToolRegistry::Tool* CToolRegistry::Find(UINT tool_id) const {
  auto it = tools_.find(tool_id);
  return it == tools_.end() ? nullptr : &it->second;
}

}  // namespace toolkit
