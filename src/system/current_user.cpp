/*
 * Reads the user SID from the process's own token and returns it as text.
 */
#include "system/current_user.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "base/scoped_handle.h"

namespace system_info {

std::wstring GetCurrentUserSid() {
  base::UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  // The first call only reports the size needed, since SIDs vary in length.
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> buffer(size);
  if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
  // User.Sid points into buffer, which must outlive the conversion.
  auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(user->User.Sid, &text)) return {};
  // Windows allocates the text with LocalAlloc; owner frees it once the result is built.
  base::UniqueLocalMemory owner(text);
  return text;
}

}  // namespace system_info
