#include "engine/context_menu.h"

#include <windows.h>

#include "base/registry.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "engine/com_server.h"
#include "system/platform.h"

namespace engine {
namespace {

const wchar_t kHandlerKey[] = L"Directory\\shellex\\ContextMenuHandlers\\ScanTovren";

// Where the shell that uses the handler finds it: on 64-bit Windows the 64-bit server is
// registered by the native regsvr32 into the 64-bit view, which the installer's own
// (redirected) view would not show.
base::RegView ShellView() {
  return system_info::IsWow64Process() ? base::RegView::k64 : base::RegView::kDefault;
}

bool CanRead(const std::wstring& path) {
  base::RegKey key;
  return key.Open(HKEY_CLASSES_ROOT, path, KEY_READ, ShellView()) == ERROR_SUCCESS;
}

bool RegisteredWith(const std::wstring& server) {
  const std::wstring class_key = std::wstring(L"CLSID\\") + kContextMenuClsid;
  if (!CanRead(kHandlerKey) || !CanRead(class_key)) return false;
  base::RegKey inproc;
  if (inproc.Open(HKEY_CLASSES_ROOT, class_key + L"\\InprocServer32", KEY_QUERY_VALUE,
                   ShellView()) != ERROR_SUCCESS)
    return false;
  const std::wstring current = inproc.ReadString(L"").value_or(std::wstring());
  return current.size() < MAX_PATH && base::EqualsNoCase(current, server);
}

}  // namespace

const wchar_t kContextMenuClsid[] = L"{086F171D-5ED1-4ED2-B736-CFF3AD6A128E}";

std::wstring ContextMenuServer(const std::wstring& install_dir) {
  return base::Format(L"%s\\%s", install_dir.c_str(),
                      system_info::IsWow64Process() ? L"MenuEx64.dll" : L"MenuEx.dll");
}

bool RegisterContextMenu(const ComServerRegistrar& register_server) {
  const data::CLangConfig& lang = data::LangConfig();
  const std::wstring server = ContextMenuServer(lang.install_dir);
  if (!RegisteredWith(server)) register_server(server);
  if (lang.installed) return true;

  base::RegKey product;
  product.Create(HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall", KEY_WRITE, base::RegView::kDefault);
  base::RegKey profile;
  if (profile.Create(HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall\\UserProfile", KEY_WRITE,
                     base::RegView::kDefault) == ERROR_SUCCESS)
    profile.WriteDword(L"MenuScan", 1);
  return true;
}

bool RegisterContextMenu() {
  return RegisterContextMenu(
      [](const std::wstring& server) { return RegisterComServer(server, true); });
}

}  // namespace engine
