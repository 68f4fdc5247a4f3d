#include "ui/screens/shutdown_block.h"

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/system_features.h"

namespace ui {
namespace {

// User32.dll from the system folder, for one call.
base::UniqueModule SystemUser32() {
  wchar_t system_folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(system_folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return base::UniqueModule(::LoadLibraryW(base::JoinPath(system_folder, L"User32.dll").c_str()));
}

}  // namespace

bool CreateShutdownBlockReason(HWND window, const std::wstring& reason) {
  base::UniqueModule user32 = SystemUser32();
  if (!user32) return false;
  using CreateFn = BOOL(WINAPI*)(HWND, LPCWSTR);
  auto create = base::FindFunction<CreateFn>(user32.get(), "ShutdownBlockReasonCreate");
  return create && create(window, reason.c_str());
}

void DestroyShutdownBlockReason(HWND window) {
  base::UniqueModule user32 = SystemUser32();
  if (!user32) return;
  using DestroyFn = BOOL(WINAPI*)(HWND);
  auto destroy = base::FindFunction<DestroyFn>(user32.get(), "ShutdownBlockReasonDestroy");
  if (destroy) destroy(window);
}

}  // namespace ui
