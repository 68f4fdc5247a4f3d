/*
 * Switches on the named privileges of the process token and records their earlier state, which the
 * destructor puts back.
 */
#include "system/privileges.h"

namespace system_info {

ScopedPrivileges::ScopedPrivileges(std::initializer_list<const wchar_t*> names) {
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                          token_.put()))
    return;
  // TOKEN_PRIVILEGES already contains one entry, so this leaves room to spare. The same size suits
  // the previous state, which lists at most the requested privileges.
  const size_t bytes = sizeof(TOKEN_PRIVILEGES) + names.size() * sizeof(LUID_AND_ATTRIBUTES);
  std::vector<unsigned char> wanted(bytes, 0);
  auto* request = reinterpret_cast<TOKEN_PRIVILEGES*>(wanted.data());
  for (const wchar_t* name : names) {
    LUID luid{};
    // An unknown name abandons the whole request before anything has changed.
    if (!::LookupPrivilegeValueW(nullptr, name, &luid)) return;
    request->Privileges[request->PrivilegeCount].Luid = luid;
    request->Privileges[request->PrivilegeCount].Attributes = SE_PRIVILEGE_ENABLED;
    ++request->PrivilegeCount;
  }
  previous_.assign(bytes, 0);
  DWORD returned = 0;
  if (!::AdjustTokenPrivileges(token_.get(), FALSE, request, static_cast<DWORD>(bytes),
                               reinterpret_cast<TOKEN_PRIVILEGES*>(previous_.data()), &returned)) {
    previous_.clear();
    return;
  }
  // The call succeeds with ERROR_NOT_ALL_ASSIGNED when the token lacks a privilege.
  ok_ = ::GetLastError() == ERROR_SUCCESS;
}

ScopedPrivileges::~ScopedPrivileges() {
  // An empty record means nothing was adjusted. After a partial success ok() is false, yet the
  // record exists and is restored.
  if (!token_ || previous_.empty()) return;
  ::AdjustTokenPrivileges(token_.get(), FALSE, reinterpret_cast<TOKEN_PRIVILEGES*>(previous_.data()),
                          0, nullptr, nullptr);
}

}  // namespace system_info
