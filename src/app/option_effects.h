// What each command-line option changes, applied in the fixed order s, c, pmode,
// show, post, ent, autodeploy.
#pragma once

#include <functional>
#include <string>

#include "app/command_line.h"
#include "data/lang_config.h"
#include "engine/run_flags.h"

namespace app {

// The install folder for a caller-given /s value: one trailing backslash removed, and
// "\Brightwall" appended unless the last folder already names the product.
std::wstring InstallDirFromOption(std::wstring value);

// The product mode for a /pmode value; `section_exists` answers whether the install
// script has the section named by /regmode.
struct ProductMode {
  int pmode;
  std::wstring regmode;  // empty: keep the table's
};
ProductMode ProductModeFromOptions(const std::wstring& pmode_value,
                                   const std::wstring& regmode_value,
                                   const std::function<bool(const std::wstring&)>& section_exists);

struct OptionHooks {
  std::function<bool(const std::wstring&)> script_section_exists;
  std::function<void()> quiet_system_wait;
};

void ApplyOptions(const CommandLineOptions& options, data::CLangConfig& config,
                  engine::RunFlags& flags, const OptionHooks& hooks);

}  // namespace app
