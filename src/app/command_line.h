// The installer's command line cut into options: "/name" or "/name:value", and the few
// dash switches that administrators type from habit ("-s", "-?", "-h", "--help").
#pragma once

#include <map>
#include <optional>
#include <string>

namespace app {

class CommandLineOptions {
 public:
  // Splits `command_line` (the parameters without the program name; null: the process's
  // whole command line) with the system's quoting rules and stores every token that
  // starts with "/" under its name without the "/", and each dash switch as typed (lower
  // case, dash included); any other token is no option. False when there is no command
  // line at all or the system cannot split it.
  bool ParseOptions(const wchar_t* command_line, wchar_t separator);

  // The value of option `name` (lower case); nothing when absent or when `name` is empty.
  std::optional<std::wstring> GetOption(const std::wstring& name) const;

  bool empty() const { return options_.empty(); }

  // Every option as stored: lower-case name to value.
  const std::map<std::wstring, std::wstring>& all() const { return options_; }

 private:
  std::map<std::wstring, std::wstring> options_;
};

}  // namespace app
