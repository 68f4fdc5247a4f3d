#include "app/option_effects.h"

#include "app/help_switch.h"
#include "base/files.h"
#include "base/strings.h"

namespace app {

// "D:\Apps\" becomes "D:\Apps\Brightwall", while "D:\bright" is kept as it is because case does
// not count.
std::wstring InstallDirFromOption(std::wstring value) {
  if (!value.empty() && value.back() == L'\\') value.pop_back();
  const std::wstring last = base::FileNameOf(value);
  for (const wchar_t* product_folder : {L"Brightwall", L"Bright", L"CorvaneAV"}) {
    if (base::EqualsNoCase(last, product_folder)) return value;
  }
  return value + L"\\Brightwall";
}

ProductMode ProductModeFromOptions(const std::wstring& pmode_value,
                                   const std::wstring& regmode_value,
                                   const std::function<bool(const std::wstring&)>& section_exists) {
  int mode = base::ParseDecimal(pmode_value);
  // 254 survives only with a named section that exists; otherwise it fails the range check below
  // and becomes 2, as 0 or 3 would.
  if (mode == 254 && !regmode_value.empty() && section_exists && section_exists(regmode_value))
    return {254, regmode_value};
  if (mode < 1 || mode > 2) mode = 2;
  return {mode, {}};
}

bool AsksForSilentRun(const CommandLineOptions& options) {
  for (const wchar_t* name : kSilentSwitches) {
    if (options.GetOption(name)) return true;
  }
  return false;
}

std::optional<int> RestartExitCodeFromValue(const std::wstring& value) {
  constexpr int kLargest = 65535;
  if (value.empty() || value.size() > 5) return std::nullopt;
  int code = 0;
  for (wchar_t c : value) {
    if (c < L'0' || c > L'9') return std::nullopt;
    code = code * 10 + (c - L'0');
  }
  // One of the installer's own codes would read as that outcome.
  if (code < 1 || code > kLargest || IsNamedExitCode(code)) return std::nullopt;
  return code;
}

void ApplyOptions(const CommandLineOptions& options, data::CLangConfig& config,
                  engine::RunFlags& flags, const OptionHooks& hooks) {
  if (AsksForSilentRun(options)) flags.silent = true;
  // Only "s" names a folder; the other silent switches install where /s alone would.
  if (auto s = options.GetOption(L"s"); s && !s->empty() && !config.installed)
    config.SetInstallDir(InstallDirFromOption(*s), true);
  if (auto c = options.GetOption(L"c"); c && !c->empty()) config.channel = *c;
  if (auto pmode = options.GetOption(L"pmode"); pmode && !pmode->empty()) {
    ProductMode mode = ProductModeFromOptions(*pmode, options.GetOption(L"regmode").value_or(L""),
                                              hooks.script_section_exists);
    config.pmode = mode.pmode;
    if (!mode.regmode.empty()) config.regmode = mode.regmode;
  }
  if (options.GetOption(L"show")) flags.show = true;
  if (auto post = options.GetOption(L"post")) {
    flags.post = true;
    if (base::EqualsNoCase(*post, L"wait")) {
      if (hooks.quiet_system_wait) hooks.quiet_system_wait();
      flags.post_wait = true;
    }
  }
  if (options.GetOption(L"ent")) flags.ent = true;
  if (options.GetOption(L"autodeploy")) flags.autodeploy = true;
}

}  // namespace app
