#include "app/compat_cleanup.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "base/registry.h"
#include "base/scoped_handle.h"

namespace app {
namespace {

std::wstring ProcessUserSid() {
  base::UniqueKernelHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  // This call only fills in `size`. TOKEN_USER and the SID it points to then share `buffer`, which
  // must outlive the conversion to text.
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
    return {};
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
    return {};
  base::UniqueLocalMemory owner(text);
  return text;
}

}  // namespace

bool RemoveCompatibilityLayer(const std::wstring& program_path) {
  const std::wstring sid = ProcessUserSid();
  if (sid.empty()) return false;
  base::RegKey layers;
  if (layers.Open(HKEY_USERS,
                   sid + L"\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers",
                   KEY_QUERY_VALUE | KEY_SET_VALUE, base::RegView::kDefault) != ERROR_SUCCESS)
    return false;
  return layers.HasValue(program_path) && layers.DeleteValue(program_path) == ERROR_SUCCESS;
}

void RemoveDisplayNameCacheEntry(const std::wstring& program_path) {
  base::RegKey cache;
  if (cache.Open(HKEY_CLASSES_ROOT, L"Local Settings\\Software\\Microsoft\\Windows\\Shell\\MuiCache",
                 KEY_SET_VALUE, base::RegView::kDefault) == ERROR_SUCCESS)
    cache.DeleteValue(program_path + L".FriendlyAppName");
}

}  // namespace app
