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

struct ClassMatch {
  const wchar_t* class_name;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectWindowOfClass(HWND window, LPARAM parameter) {
  auto* match = reinterpret_cast<ClassMatch*>(parameter);
  wchar_t name[256];
  if (::GetClassNameW(window, name, 256) > 0 && ::lstrcmpiW(name, match->class_name) == 0)
    match->found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> FindWindowsByClass(const wchar_t* class_name) {
  ClassMatch match{class_name, {}};
  ::EnumWindows(&CollectWindowOfClass, reinterpret_cast<LPARAM>(&match));
  return match.found;
}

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
