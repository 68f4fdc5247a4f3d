// The main program. After an installation ("/install") it brings up the tray before its
// own window, as a user's first start would. Each start is counted, and its command line
// kept, for the tests (StandIn values "Starts" and "CommandLine").
#include <string>

#include "base/scoped_handle.h"
#include "common/module_path.h"
#include "common/standin_state.h"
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
  product::RecordStandInText(L"NvSafeMain", L"CommandLine", ::GetCommandLineW());
  product::CountStandInEvent(L"NvSafeMain", L"Starts");
  if (product::HasArgument(L"/install")) StartTray();
  return product::RunWindowUntilClosed(instance, L"VantorGlobewardClass");
}
