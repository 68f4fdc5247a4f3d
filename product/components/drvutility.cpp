// The driver utility: installs one of the product's driver sets. Sets 5 (protection
// drivers) and 6 (network drivers) exist; any other set is refused with 0.
#include "common/call_record.h"

extern "C" __declspec(dllexport) int __stdcall InstallDrivers(DWORD set) {
  if (set != 5 && set != 6) return 0;
  product::RecordCall(L"DrvUtility", set == 5 ? L"InstallDrivers5" : L"InstallDrivers6", set);
  return 1;
}
