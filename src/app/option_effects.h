// What each command-line option changes, applied in the fixed order s, c, pmode,
// show, post, ent, autodeploy.
#pragma once

#include <functional>
#include <optional>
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

// The switches that make a run silent: "s" (which may carry the install folder) and the
// ones administrators know from other installers, which carry none.
constexpr const wchar_t* kSilentSwitches[] = {L"s", L"quiet", L"silent", L"verysilent", L"-s"};

bool AsksForSilentRun(const CommandLineOptions& options);

// The exit code a silent run that leaves files for the next boot ends with instead of 0
// ("/restartcode:<code>", a decimal number from 1 to 65535 that is none of the
// installer's own codes; 3010 is what deployment tools read as "installed, restart
// required"). Nothing when the value is no such number.
std::optional<int> RestartExitCodeFromValue(const std::wstring& value);

struct OptionHooks {
  std::function<bool(const std::wstring&)> script_section_exists;
  std::function<void()> quiet_system_wait;
};

void ApplyOptions(const CommandLineOptions& options, data::CLangConfig& config,
                  engine::RunFlags& flags, const OptionHooks& hooks);

}  // namespace app
