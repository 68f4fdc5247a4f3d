// The sandbox monitor: one set-up entry per Windows bitness.
#include "common/call_record.h"

extern "C" __declspec(dllexport) int __stdcall InstallEx32() {
  product::RecordCall(L"sbmon", L"InstallEx32", 1);
  return 1;
}

extern "C" __declspec(dllexport) int __stdcall InstallEx64() {
  product::RecordCall(L"sbmon", L"InstallEx64", 1);
  return 1;
}
