// The main program. After an installation ("/install") it brings up the tray before its
// own window, as a user's first start would.
#include <string>

#include "base/scoped_handle.h"
#include "common/module_path.h"
#include "common/window_host.h"

namespace {

void StartTray() {
  std::wstring tray = product::ModuleFolder() + L"\\safemon\\NvSafeTray.exe";
  if (::GetFileAttributesW(tray.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  std::wstring command = L"\"" + tray + L"\" /start";
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(tray.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
    base::UniqueKernelHandle p(process.hProcess), t(process.hThread);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
  if (product::HasArgument(L"/install")) StartTray();
  return product::RunWindowUntilClosed(instance, L"VantorGlobewardClass");
}
