/*
 * Pumps a thread's messages and lets filters take a message before it is translated and
 * dispatched. Filters are held as plain pointers and not owned, so each must be removed before it
 * is destroyed; ScopedMessageFilter does that when its owner ends.
 */
#include "ui/toolkit/modal_loop.h"

#include <algorithm>

namespace toolkit {

MessageLoop& MessageLoop::ForCurrentThread() {
  thread_local MessageLoop loop;
  return loop;
}

void MessageLoop::AddMessageFilter(IMessageFilter* filter) {
  if (filter && !HasFilter(filter)) filters_.push_back(filter);
}

void MessageLoop::RemoveMessageFilter(IMessageFilter* filter) {
  filters_.erase(std::remove(filters_.begin(), filters_.end(), filter), filters_.end());
}

bool MessageLoop::HasFilter(const IMessageFilter* filter) const {
  return std::find(filters_.begin(), filters_.end(), filter) != filters_.end();
}

bool MessageLoop::PreTranslateMessage(MSG& msg) {
  // A copy, because a filter may change the list while it runs.
  std::vector<IMessageFilter*> filters(filters_.rbegin(), filters_.rend());
  for (IMessageFilter* filter : filters) {
    // Checked again because an earlier filter may have removed this one; a filter added meanwhile
    // is not in the copy and is not asked here.
    if (HasFilter(filter) && filter->PreTranslateMessage(msg)) return true;
  }
  return false;
}

int MessageLoop::Run() {
  MSG msg;
  for (;;) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got == -1) continue;
    if (PreTranslateMessage(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

bool DialogMessageFilter::PreTranslateMessage(MSG& msg) {
  // IsDialogMessageW dispatches what it handles itself, so true must keep Run from dispatching the
  // message again.
  return window_ && ::IsDialogMessageW(window_, &msg);
}

void ScopedMessageFilter::Register(IMessageFilter* filter) {
  Unregister();
  loop_ = &MessageLoop::ForCurrentThread();
  filter_ = filter;
  loop_->AddMessageFilter(filter);
}

void ScopedMessageFilter::Unregister() {
  if (loop_ && filter_) loop_->RemoveMessageFilter(filter_);
  loop_ = nullptr;
  filter_ = nullptr;
}

}  // namespace toolkit
