// An engine module (deepscan\bapi.dll, deepscan\nvutmload.dll): registers itself when the
// product is set up. BW_MODULE_NAME names it in the call record.
#include "common/call_record.h"

extern "C" __declspec(dllexport) int __stdcall SetupInstall() {
  product::RecordCall(BW_MODULE_NAME, L"SetupInstall", 1);
  return 1;
}
