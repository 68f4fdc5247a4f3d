// The self-protection tool. "/release" lifts the protection so that an upgrade may replace
// protected files: exit code 0 when released, 1 when the protection refuses (it never does
// without the driver, which is not part of this product build, unless a test sets
// BW_SPTOOL_REFUSE), 2 for an unknown request. Each release request is recorded as a
// component call (common/call_record.h).
#include "common/call_record.h"
#include "common/module_path.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  if (!product::HasArgument(L"/release")) return 2;
  product::AppendCallLine(L"TovrenSPTool", L"release", 0);
  return ::GetEnvironmentVariableW(L"BW_SPTOOL_REFUSE", nullptr, 0) > 0 ? 1 : 0;
}
