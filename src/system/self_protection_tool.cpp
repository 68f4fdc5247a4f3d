#include "system/self_protection_tool.h"

#include <windows.h>
#include <shellapi.h>

#include "base/files.h"
#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "system/platform.h"

namespace system_info {
namespace {

constexpr wchar_t kToolPath[] = L"safemon\\TovrenSPTool.exe";
// The tool answers at once; a tool that hangs must not hold the upgrade for ever.
constexpr DWORD kToolWaitMs = 120000;

}  // namespace

bool ReleaseSelfProtection(const std::wstring& install_dir,
                           const std::function<bool(const std::wstring&)>& may_start) {
  if (!IsKernelSupported()) return true;
  const size_t relative = wcslen(kToolPath);
  if (install_dir.empty() || install_dir.size() > 259 - relative) return true;
  const std::wstring tool = base::JoinPath(install_dir, kToolPath);
  WIN32_FIND_DATAW found;
  base::UniqueFindHandle find(::FindFirstFileW(tool.c_str(), &found));
  if (!find) return true;
  if (!may_start(tool)) return false;

  const std::wstring quoted = L"\"" + tool + L"\"";
  SHELLEXECUTEINFOW info{sizeof(info)};
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = quoted.c_str();
  info.lpParameters = kSelfProtectionReleaseSwitch;
  info.nShow = SW_SHOW;
  if (!::ShellExecuteExW(&info) || !info.hProcess) return false;
  base::UniqueKernelHandle process(info.hProcess);
  if (::WaitForSingleObject(process.get(), kToolWaitMs) != WAIT_OBJECT_0) {
    base::LogBoundReached(L"the product's self-protection tool; taken as a refusal",
                          std::to_wstring(kToolWaitMs) + L" ms");
    return false;
  }
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.get(), &code)) return false;
  return code != kSelfProtectionRefused;
}

}  // namespace system_info
