/*
 * Goes from a pipe handle to the server's process id, then to the process, then to its program
 * path. Any step that fails ends in an empty string, so a caller must read empty as "unknown" and
 * not as an answer.
 */
#include "trayipc/pipe_server_identity.h"

#include "base/scoped_handle.h"
#include "base/system_features.h"

namespace trayipc {
namespace {

using GetServerProcessIdFn = BOOL(WINAPI*)(HANDLE pipe, PULONG process_id);
using QueryImageNameFn = BOOL(WINAPI*)(HANDLE process, DWORD flags, LPWSTR name, PDWORD size);

// Enough for reading the image path, and Windows grants it for many processes that refuse the full
// query right.
constexpr DWORD kQueryLimitedInformation = 0x1000;  // PROCESS_QUERY_LIMITED_INFORMATION

}  // namespace

std::wstring PipeServerImage(HANDLE pipe) {
  // Both calls are Windows Vista's: looked up so that the installer still starts on XP.
  const auto server_process_id = base::FindSystemFunction<GetServerProcessIdFn>(
      L"kernel32.dll", "GetNamedPipeServerProcessId");
  const auto query_image_name = base::FindSystemFunction<QueryImageNameFn>(
      L"kernel32.dll", "QueryFullProcessImageNameW");
  if (!server_process_id || !query_image_name) return std::wstring();
  ULONG process_id = 0;
  if (!server_process_id(pipe, &process_id) || process_id == 0) return std::wstring();
  base::UniqueKernelHandle process(::OpenProcess(kQueryLimitedInformation, FALSE, process_id));
  if (!process) return std::wstring();
  wchar_t image[MAX_PATH * 2];
  DWORD size = static_cast<DWORD>(sizeof(image) / sizeof(image[0]));
  // `size` goes in as the buffer's capacity in characters and comes back as the path's length
  // without the terminator.
  if (!query_image_name(process.get(), 0, image, &size)) return std::wstring();
  return std::wstring(image, size);
}

}  // namespace trayipc
