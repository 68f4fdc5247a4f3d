#include "script/shell.h"

#include "base/md5.h"
#include "base/registry.h"
#include "base/strings.h"
#include "script/delete_ops.h"
#include "script/fields.h"
#include "script/file_ops.h"
#include "script/firewall_ops.h"
#include "script/process_ops.h"
#include "script/registry_ops.h"

namespace script {
namespace {

constexpr size_t kMaxInstallDir = 259;
constexpr wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

}  // namespace

std::wstring UninstallValueFor(const std::wstring& install_dir) {
  base::Md5Digest digest{};
  // Hashes the text without its terminating zero and with its letter case, so "C:\App" and
  // "c:\app" give different value names.
  base::ComputeMd5(install_dir.data(), install_dir.size() * sizeof(wchar_t), &digest);
  return base::Format(L"%s_%s", L"Tovrensafeuninst", base::Md5Hex(digest).c_str());
}

// The value name is computed from the folder already cut to 259 characters, which relies on
// install_dir_ being declared before uninstall_value_.
CShell::CShell(const std::wstring& install_dir)
    : install_dir_(install_dir.substr(0, kMaxInstallDir)),
      uninstall_value_(UninstallValueFor(install_dir_)) {}

CShell::~CShell() = default;

bool CShell::RunScript(const wchar_t* type, int id) {
  base::RegKey run_once;
  if (run_once.Open(HKEY_LOCAL_MACHINE, kRunOnce, KEY_SET_VALUE, base::RegView::k32) ==
      ERROR_SUCCESS)
    run_once.DeleteValue(uninstall_value_);

  data::CIniTable table;
  if (!table.Load(type, id)) return false;
  table.CopySection(L"process", &process_);
  table.CopySection(L"service", &service_);
  table.CopySection(L"reg", &reg_);
  table.CopySection(L"reg2", &reg2_);
  table.CopySection(L"file", &file_);

  if (close_running_product) close_running_product();
  for (const auto& entry : process_) RunProcessLine(SplitFields(entry.second));
  for (const auto& entry : service_) RunServiceEntry(entry.first, entry.second, stop_tray_service);
  for (const auto& entry : reg_) RunRegistryEntry(entry.second);
  for (const auto& entry : reg2_) RunRegistryEntry(entry.second);
  for (const auto& entry : file_) RunFileLine(SplitFields(entry.second));
  return true;
}

bool CShell::RunRegistrySection(const wchar_t* type, int id, const std::wstring& section) {
  data::CIniTable table;
  if (!table.Load(type, id)) return false;
  data::IniSection entries;
  if (!table.CopySection(section, &entries)) return false;
  for (const auto& entry : entries) RunRegistryEntry(entry.second);
  return true;
}

bool CShell::RunFirewall(const wchar_t* type, int id) {
  data::CIniTable table;
  if (!table.Load(type, id)) return false;
  table.CopySection(L"firewall", &firewall_);
  for (const auto& entry : firewall_) RunFirewallLine(SplitFields(entry.second), install_dir_);
  return true;
}

// Without the script:: prefix the call would find this method and recurse without end.
bool CShell::DeletePath(const std::wstring& path, bool delay) { return script::DeletePath(path, delay); }

bool CShell::DeleteTree(const std::wstring& folder, bool delay) {
  return script::DeleteTree(folder, delay);
}

}  // namespace script
