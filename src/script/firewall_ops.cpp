/*
 * Turns a script line into a firewall entry for a program under install_dir.
 */
#include "script/firewall_ops.h"

#include "base/strings.h"
#include "system/firewall.h"

namespace script {

void RunFirewallLine(const Fields& fields, const std::wstring& install_dir) {
  if (fields.size() < 2) return;
  const std::wstring path = base::Format(L"%s\\%s", install_dir.c_str(), fields[1].c_str());
  // The field count must match exactly. An add line with an empty title, "add|a.exe|", splits into
  // two fields and therefore does nothing.
  if (fields.size() == 3 && base::EqualsNoCase(fields[0], L"add")) {
    system_info::AddFirewallApplication(path, fields[2]);
    return;
  }
  if (fields.size() == 2 && base::EqualsNoCase(fields[0], L"remove"))
    system_info::RemoveFirewallApplication(path);
}

}  // namespace script
