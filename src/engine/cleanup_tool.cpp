#include "engine/cleanup_tool.h"

#include <windows.h>

#include "base/scoped_handle.h"

namespace engine {
namespace {

const wchar_t kCleanupMutex[] = L"Local\\VantorCleanupPlusWorking";

}  // namespace

bool IsCleanupToolRunning() {
  base::UniqueKernelHandle mutex(::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kCleanupMutex));
  if (mutex) return true;
  // A mutex another user made unreadable to us still means the tool is at work.
  return ::GetLastError() != ERROR_FILE_NOT_FOUND;
}

}  // namespace engine
