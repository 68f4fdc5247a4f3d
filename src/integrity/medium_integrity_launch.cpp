/*
 * Copies this process's token, lowers the copy's integrity label and starts the command line with
 * it. The label must be set before the start step runs, and that step is passed in so that it can
 * be replaced. Any failed step ends the launch, with no fallback to the unlowered token.
 */
#include "integrity/medium_integrity_launch.h"

#include <sddl.h>

#include <cwchar>
#include <vector>

#include "base/scoped_handle.h"

namespace integrity {
namespace {

// Duplicating needs TOKEN_DUPLICATE, changing the label TOKEN_ADJUST_DEFAULT, and starting a
// process the query and assign rights. The copy is requested with the same set.
constexpr DWORD kTokenAccess =
    TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT;
constexpr wchar_t kMediumIntegritySid[] = L"S-1-16-8192";

bool StartWithToken(HANDLE token, wchar_t* command_line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessAsUserW(token, nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &started))
    return false;
  base::UniqueKernelHandle process(started.hProcess);
  base::UniqueKernelHandle thread(started.hThread);
  return true;
}

}  // namespace

MediumIntegrityLabel::MediumIntegrityLabel() {
  PSID sid = nullptr;
  if (!::ConvertStringSidToSidW(kMediumIntegritySid, &sid)) return;
  sid_.reset(sid);
  label_.Label.Attributes = SE_GROUP_INTEGRITY;
  // Points into memory owned by sid_, so the label is usable only as long as this object lives.
  label_.Label.Sid = sid;
}

DWORD MediumIntegrityLabel::size() const {
  // A SID with one sub-authority takes 12 bytes, so a 16-byte structure on 64-bit Windows gives
  // 28.
  return valid() ? sizeof(label_) + ::GetLengthSid(label_.Label.Sid) : 0;
}

bool LaunchAtMediumIntegrity(const wchar_t* command_line) {
  return LaunchAtMediumIntegrity(command_line, StartWithToken);
}

bool LaunchAtMediumIntegrity(const wchar_t* command_line, const TokenProcessStarter& start) {
  if (!command_line) return false;
  const size_t length = std::wcslen(command_line);
  if (length > kMaxMediumIntegrityCommandLine) return false;
  // CreateProcessAsUserW may write into the command line.
  std::vector<wchar_t> buffer(kMaxMediumIntegrityCommandLine + 2, L'\0');
  // The buffer is zero-filled and two characters longer than the limit, so even 519 characters
  // stay terminated.
  std::wmemcpy(buffer.data(), command_line, length);

  base::UniqueKernelHandle own_token;
  if (!::OpenProcessToken(::GetCurrentProcess(), kTokenAccess, own_token.put())) return false;
  base::UniqueKernelHandle medium_token;
  if (!::DuplicateTokenEx(own_token.get(), kTokenAccess, nullptr, SecurityImpersonation,
                          TokenPrimary, medium_token.put()))
    return false;
  MediumIntegrityLabel label;
  if (!label.valid() ||
      !::SetTokenInformation(medium_token.get(), TokenIntegrityLevel,
                             const_cast<TOKEN_MANDATORY_LABEL*>(label.get()), label.size()))
    return false;
  return start(medium_token.get(), buffer.data());
}

}  // namespace integrity
