/*
 * Runs the window search on a helper thread and hands the result back through a request on the
 * caller's stack. Posting builds on that search with no title, so the class alone decides.
 */
#include "engine/window_lookup.h"

#include "base/scoped_handle.h"

namespace engine {
namespace {

struct LookupRequest {
  const wchar_t* class_name;
  const wchar_t* title;
  HWND found;
};

DWORD WINAPI LookupThread(void* parameter) {
  auto* request = static_cast<LookupRequest*>(parameter);
  request->found = ::FindWindowW(request->class_name, request->title);
  return 0;
}

}  // namespace

HWND FindWindowByClass(const wchar_t* class_name, const wchar_t* title) {
  // The thread writes into this local, so the wait below must stay unlimited: returning earlier
  // would leave the thread with a dead pointer.
  LookupRequest request{class_name, title, nullptr};
  base::UniqueKernelHandle thread(::CreateThread(nullptr, 0, LookupThread, &request, 0, nullptr));
  if (!thread) return nullptr;
  ::WaitForSingleObject(thread.get(), INFINITE);
  return request.found;
}

HWND PostToWindowClass(const wchar_t* class_name, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = FindWindowByClass(class_name, nullptr);
  if (!window || !::PostMessageW(window, message, wparam, lparam)) return nullptr;
  return window;
}

}  // namespace engine
