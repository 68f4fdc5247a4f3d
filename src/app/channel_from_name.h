// The distribution channel carried in the program's file name, as in
// "setup._RU.3001.1001_.exe".
#pragma once

#include <optional>
#include <string>

namespace app {

// The 12-character channel ("RU.3001.1001") when the last 19 characters of `file_name`
// (no folder) read "._", two letters, ".", four digits, ".", four digits, "_.exe".
std::optional<std::wstring> ChannelFromFileName(const std::wstring& file_name);

}  // namespace app
