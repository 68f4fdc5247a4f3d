// The install-script interpreter, bound to one install folder.
#pragma once

#include <functional>
#include <string>

#include "data/ini_table.h"

namespace script {

class CShell {
 public:
  explicit CShell(const std::wstring& install_dir);
  virtual ~CShell();
  CShell(const CShell&) = delete;
  CShell& operator=(const CShell&) = delete;

  // Drops a pending uninstall of this folder, closes the running product (through the
  // hook) and runs the sections process, service, reg, reg2 and file. False when the
  // script resource is missing or unparsable; then nothing else has run.
  bool RunScript(const wchar_t* type, int id);
  // Runs one named section as registry lines. True when the script parsed and the
  // section exists.
  bool RunRegistrySection(const wchar_t* type, int id, const std::wstring& section);
  // Runs the "firewall" section. True when the script parsed.
  bool RunFirewall(const wchar_t* type, int id);

  bool DeletePath(const std::wstring& path, bool delay);
  bool DeleteTree(const std::wstring& folder, bool delay);

  const std::wstring& install_dir() const { return install_dir_; }
  // "Tovrensafeuninst_" and the MD5 of the folder's UTF-16LE text, the RunOnce value
  // name under which the uninstaller continues an uninstallation of this folder.
  const std::wstring& uninstall_value() const { return uninstall_value_; }

  const data::IniSection& process() const { return process_; }
  const data::IniSection& service() const { return service_; }
  const data::IniSection& reg() const { return reg_; }
  const data::IniSection& reg2() const { return reg2_; }
  const data::IniSection& file() const { return file_; }
  const data::IniSection& firewall() const { return firewall_; }

  // Asks the running product to exit before the process lines run; set by the install
  // worker, which owns the tray session and the window look-ups this needs.
  std::function<void()> close_running_product;
  // Stops the product's tray service before the active-defense service entry is handled.
  std::function<void()> stop_tray_service;

 private:
  std::wstring install_dir_;
  std::wstring uninstall_value_;
  data::IniSection process_;
  data::IniSection service_;
  data::IniSection reg_;
  data::IniSection reg2_;
  data::IniSection file_;
  data::IniSection firewall_;
};

// The RunOnce value name for a folder, as CShell computes it.
std::wstring UninstallValueFor(const std::wstring& install_dir);

}  // namespace script
