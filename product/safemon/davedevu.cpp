// The web-protection helper's set-up entry, called once the product is installed.
#include "common/call_record.h"

extern "C" __declspec(dllexport) int __stdcall Install() {
  product::RecordCall(L"DavEdevu", L"Install", 1);
  return 1;
}
