// The "firewall" lines of the install script.
#pragma once

#include <string>

#include "script/fields.h"

namespace script {

// add|relative path|title or remove|relative path, the path taken from `install_dir`.
void RunFirewallLine(const Fields& fields, const std::wstring& install_dir);

}  // namespace script
