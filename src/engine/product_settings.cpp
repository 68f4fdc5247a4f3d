#include "engine/product_settings.h"

#include <windows.h>

#include <ctime>

#include "base/files.h"
#include "base/registry.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "data/resource_ids.h"
#include "script/shell.h"
#include "system/platform.h"
#include "system/reg_target.h"

namespace engine {
namespace {

const wchar_t kAppPaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kSelfProtectionKey[] = L"SYSTEM\\CurrentControlSet\\services\\TovrenSelfProtection";
const wchar_t kProductKey[] = L"software\\TovrenBrightwall";
const wchar_t kUserProfileKey[] = L"software\\TovrenBrightwall\\UserProfile";
const wchar_t kActiveProtectionKey[] = L"software\\TovrenBrightwall\\ActiveProtection";
const wchar_t kFileMonitorKey[] = L"software\\Tovrensafe\\filemon";
constexpr int kScriptResource = BW_RES_INSTALL_SCRIPT;

// The product's keys are written with the plain calls of a 32-bit process, which land
// in the 32-bit view on 64-bit Windows as well.
base::RegKey CreateProductKey(const wchar_t* path) {
  base::RegKey key;
  // The query right is needed besides the write right because MaskFlags is read through such a key
  // before it is written.
  key.Create(HKEY_LOCAL_MACHINE, path, KEY_WRITE | KEY_QUERY_VALUE, base::RegView::kDefault);
  return key;
}

void WriteTrayStart(const std::wstring& install_dir) {
  // Windows 8 and 8.1 get the tray variant built for their notification area.
  const wchar_t* tray = system_info::IsMajorAbove5MinorAbove1() ? L"safemon\\TovrenTray.exe"
                                                                : L"safemon\\NvSafeTray.exe";
  // The quotes keep a folder with spaces in one piece: C:\Program Files\X gives "C:\Program
  // Files\X\safemon\NvSafeTray.exe" /start.
  const std::wstring command = L"\"" + base::JoinPath(install_dir, tray) + L"\" /start";
  // Both tray variants share this value name, so writing one replaces the other and a single tray
  // starts at logon.
  system_info::RegTarget(HKEY_LOCAL_MACHINE, kRunKey, L"NvSafeTray", false).WriteString(command);
}

void WriteLegacyAppPath(const std::wstring& install_dir) {
  // SetAppPath cannot write this record: it names the key after the program, while here the key
  // and the program it starts have different names.
  const std::wstring key = std::wstring(kAppPaths) + L"Tovrensafe.exe";
  system_info::RegTarget(HKEY_LOCAL_MACHINE, key, L"", false)
      .WriteString(install_dir + L"\\NvSafeMain.exe");
  system_info::RegTarget(HKEY_LOCAL_MACHINE, key, L"Path", false).WriteString(install_dir);
}

void WriteFreshInstallSettings(const data::CLangConfig& lang,
                               const RegistrySectionRunner& run_section) {
  {
    base::RegKey profile = CreateProductKey(kUserProfileKey);
    const std::wstring now = base::Format(L"%I64d", static_cast<long long>(_time64(nullptr)));
    // The product reads the date with its length, not up to a terminating zero.
    profile.WriteValue(L"InstallDate", REG_SZ, now.c_str(),
                       static_cast<DWORD>(now.size() * sizeof(wchar_t)));
  }
  CreateProductKey(kActiveProtectionKey).WriteDword(L"Mode", static_cast<DWORD>(lang.pmode));

  if (lang.pmode == 1) {
    base::RegKey filemon = CreateProductKey(kFileMonitorKey);
    filemon.WriteDword(L"AVEnable", 0);
    filemon.WriteDword(L"AVReadProtectEnable", 0);
    filemon.WriteDword(L"AVWriteProtectEnable", 0);
    filemon.WriteDword(L"Level", 1);
  } else if (lang.pmode == 254 && run_section) {
    run_section(lang.regmode);
  }
}

}  // namespace

void SetAppPath(const std::wstring& install_dir, const std::wstring& relative_path) {
  if (install_dir.empty() || relative_path.empty()) return;
  base::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, kAppPaths + base::FileNameOf(relative_path), KEY_SET_VALUE,
                  base::RegView::kDefault) != ERROR_SUCCESS)
    return;
  key.WriteString(L"", install_dir + L"\\" + relative_path);
  key.WriteString(L"Path", install_dir);
}

bool RegisterProductSettings(const RegistrySectionRunner& run_section) {
  const data::CLangConfig& lang = data::LangConfig();
  const std::wstring& dir = lang.install_dir;

  WriteTrayStart(dir);
  SetAppPath(dir, L"NvSafeMain.exe");
  SetAppPath(dir, L"safemon\\NvSafeTray.exe");
  WriteLegacyAppPath(dir);
  if (!system_info::Is64BitWindows())
    system_info::RegTarget(HKEY_LOCAL_MACHINE, kSelfProtectionKey, L"i18n", false).WriteDword(1);
  CreateProductKey(kProductKey);
  {
    base::RegKey profile = CreateProductKey(kUserProfileKey);
    if (!profile.ReadDword(L"MaskFlags")) profile.WriteDword(L"MaskFlags", 1);
  }

  // An upgrade ends here, so the install date and the protection mode written by the first install
  // survive.
  if (lang.installed) return true;
  WriteFreshInstallSettings(lang, run_section);
  return true;
}

bool RegisterProductSettings() {
  return RegisterProductSettings([](const std::wstring& section) {
    // The shell is built inside the callback, so it comes into being only when mode 254 asks for a
    // section.
    script::CShell shell(data::LangConfig().install_dir);
    shell.RunRegistrySection(L"FILE", kScriptResource, section);
  });
}

}  // namespace engine
