#include "trayipc/pipe_server_identity.h"

#include "base/scoped_handle.h"

namespace trayipc {
namespace {

using GetServerProcessIdFn = BOOL(WINAPI*)(HANDLE pipe, PULONG process_id);
using QueryImageNameFn = BOOL(WINAPI*)(HANDLE process, DWORD flags, LPWSTR name, PDWORD size);

// Both calls are Windows Vista's: looked up so that the installer still starts on XP.
template <typename F>
F Kernel32Function(const char* name) {
  return reinterpret_cast<F>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), name)));
}

constexpr DWORD kQueryLimitedInformation = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION

}  // namespace

std::wstring PipeServerImage(HANDLE pipe) {
  static const auto server_process_id =
      Kernel32Function<GetServerProcessIdFn>("GetNamedPipeServerProcessId");
  static const auto query_image_name =
      Kernel32Function<QueryImageNameFn>("QueryFullProcessImageNameW");
  if (!server_process_id || !query_image_name) return std::wstring();
  ULONG process_id = 0;
  if (!server_process_id(pipe, &process_id) || process_id == 0) return std::wstring();
  base::UniqueKernelHandle process(::OpenProcess(kQueryLimitedInformation, FALSE, process_id));
  if (!process) return std::wstring();
  wchar_t image[MAX_PATH * 2];
  DWORD size = static_cast<DWORD>(sizeof(image) / sizeof(image[0]));
  if (!query_image_name(process.get(), 0, image, &size)) return std::wstring();
  return std::wstring(image, size);
}

}  // namespace trayipc
