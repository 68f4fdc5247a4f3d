// The product's web-shield extension for Firefox: made known to Firefox from the install
// folder, and found in the user's profile, where an older copy may remain.
#pragma once

#include <string>

namespace system_info {

// The extension's identifier: the value name under Firefox's extensions key and the name
// of its folder in a profile.
constexpr wchar_t kFirefoxExtensionId[] = L"webshield@brightwall.tovren.example";
constexpr wchar_t kFirefoxExtensionFolder[] = L"safemon\\webprotection_firefox";
constexpr wchar_t kFirefoxExtensionsKey[] = L"SOFTWARE\\Mozilla\\Firefox\\Extensions";
constexpr wchar_t kFirefoxStateKey[] = L"SOFTWARE\\TovrenBrightwall\\Firefox";
constexpr wchar_t kFirefoxAppPathKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\firefox.exe";

// When Firefox is installed and `install_dir` has 1 to 234 characters: registers the
// extension's folder in the install folder with Firefox and asks the extension to show its
// first-run state. True when the registration was written.
bool RegisterFirefoxExtension(const std::wstring& install_dir);

// The extension's folder in the user's first Firefox profile (profiles.ini, [Profile0]
// Path, taken as it is written).
std::wstring FirefoxProfileExtensionFolder();

}  // namespace system_info
