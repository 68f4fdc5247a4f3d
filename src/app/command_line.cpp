#include "app/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "base/scoped_handle.h"
#include "base/strings.h"

namespace app {
namespace {

// Switches with a dash are accepted only whole and only these: any other token that
// starts with "-" stays no option.
constexpr const wchar_t* kDashSwitches[] = {L"-s", L"-?", L"-h", L"--help"};

bool IsDashSwitch(const std::wstring& lower_token) {
  for (const wchar_t* known : kDashSwitches) {
    if (lower_token == known) return true;
  }
  return false;
}

}  // namespace

bool CommandLineOptions::ParseOptions(const wchar_t* command_line, wchar_t separator) {
  // The system splits the first token by the rules for a program name, which ignore
  // quotes: "/s:"C:\My Folder"" would become "/s:"C:\My". A command line without the
  // program name therefore gets a stand-in name first, so every option is split alike.
  std::wstring text;
  if (command_line) {
    text = L"setup " + std::wstring(command_line);
  } else if (const wchar_t* process_line = ::GetCommandLineW()) {
    text = process_line;
  } else {
    return false;
  }
  int count = 0;
  wchar_t** tokens = ::CommandLineToArgvW(text.c_str(), &count);
  if (!tokens) return false;
  base::UniqueLocalMemory owner(tokens);

  for (int i = 0; i < count; ++i) {
    std::wstring token = tokens[i];
    if (!token.empty() && token[0] == L'-') {
      const std::wstring lower = base::ToLower(token);
      if (IsDashSwitch(lower)) options_[lower] = std::wstring();
      continue;
    }
    if (token.empty() || token[0] != L'/') continue;
    token.erase(0, 1);
    std::wstring name = token, value;
    size_t split = token.find(separator);
    if (split != std::wstring::npos) {
      name = token.substr(0, split);
      value = token.substr(split + 1);
    }
    size_t first = value.find_first_not_of(L'"');
    size_t last = value.find_last_not_of(L'"');
    value = first == std::wstring::npos ? std::wstring() : value.substr(first, last - first + 1);
    options_[base::ToLower(name)] = value;
  }
  return true;
}

std::optional<std::wstring> CommandLineOptions::GetOption(const std::wstring& name) const {
  if (name.empty()) return std::nullopt;
  auto it = options_.find(name);
  if (it == options_.end()) return std::nullopt;
  return it->second;
}

}  // namespace app
