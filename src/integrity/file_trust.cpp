/*
 * Settles trust in a fixed order, stopping at the first answer: the base library's presence, the
 * driver's word for this process, then the library's check of the path.
 */
#include "integrity/file_trust.h"

#include <windows.h>

#include "integrity/self_protection_vouch.h"

namespace integrity {

bool IsTrustedFile(const std::wstring& path) { return IsTrustedFile(BaseLibrary(), path); }

bool IsTrustedFile(const TovrenBaseExportFuncs& base_library, const std::wstring& path) {
  if (!base_library.available()) return false;
  if (IsVouchedBySelfProtection(::GetCurrentProcessId())) return true;
  int kind = -1;
  return base_library.CheckFileTrust(path, &kind);
}

}  // namespace integrity
