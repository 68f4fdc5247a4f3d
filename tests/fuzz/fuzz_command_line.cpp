// The command line: splitting into options and what the options derive (install folder,
// product mode), on every option with empty, quoted and very long values.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/help_switch.h"
#include "app/option_effects.h"
#include "base/strings.h"
#include "fuzz_driver.h"

namespace {

using fuzz::Bytes;

// Keeps the UTF-16 units as raw bytes, two for each wchar_t, so the driver can mutate a command
// line like any other input.
Bytes Wide(const std::wstring& text) {
  return Bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

std::wstring TextOf(const Bytes& input) {
  // An odd last byte is dropped: 7 bytes give 3 characters.
  std::wstring text(input.size() / 2, L'\0');
  if (!text.empty()) std::memcpy(&text[0], input.data(), text.size() * 2);
  return text;
}

std::vector<Bytes> MakeSeeds() {
  std::vector<std::wstring> lines = {
      L"", L"/s", L"/S:C:\\X", L"/s:\"C:\\My Folder\"", L"/s:\"C:\\My Folder\\\"", L"/s:C:\\Bright\\",
      L"/c:ENT.abc /c:second /ent", L"/pmode:254 /regmode:reg", L"/pmode: -12x", L"/pmode:7",
      L"/post:WAIT", L"/post:later /show /autodeploy", L"-s s /elevated", L"/:value /name: /\"\"",
      L"/s:\"\"\"C:\\q\"\"\"", L"/log:C:\\Deploy\\run.log /log", L"\"/s:C:\\in quotes\" /c:\"\"",
      L"/restartcode:3010 /quiet -s --help", L"-S -x --h /restartcode:0105 -?"};
  for (size_t length : {259u, 260u, 32000u}) {
    std::wstring path = L"C:\\" + std::wstring(length - 3, L'p');
    lines.push_back(L"/s:" + path);
    lines.push_back(L"/s:\"" + path + L"\" /c:" + std::wstring(length, L'c'));
  }
  std::vector<Bytes> seeds;
  for (const auto& line : lines) seeds.push_back(Wide(line));
  return seeds;
}

void ShapeLine(fuzz::Random& random, Bytes* input) {
  static const wchar_t* kPieces[] = {L" /s:", L"\"", L"\\\"", L"\\\\", L" ", L"\t", L":", L"/",
                                     L" /pmode:254", L" /regmode:", L" /post:wait", L"\xD800", L"\0"};
  // Works on whole characters, so an insertion never splits a UTF-16 unit. The position may equal
  // the length, which appends.
  std::wstring text = TextOf(*input);
  const size_t at = random.Below(text.size() + 1);
  if (random.OneIn(4)) {
    // A long run of one character strains length handling, and a run of quotes strains the quote
    // rules as well.
    text.insert(at, std::wstring(1 + random.Below(33000), random.OneIn(2) ? L'x' : L'"'));
  } else {
    text.insert(at, kPieces[random.Below(sizeof kPieces / sizeof *kPieces)]);
  }
  *input = Wide(text);
}

bool LastFolderNamesProduct(const std::wstring& folder) {
  // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // compared. "C:\X\Bright" yields "Bright", while a trailing backslash yields an empty name and
  // false.
  const std::wstring last = folder.substr(folder.find_last_of(L'\\') + 1);
  for (const wchar_t* name : {L"Brightwall", L"Bright", L"CorvaneAV"}) {
    if (base::EqualsNoCase(last, name)) return true;
  }
  return false;
}

std::string Run(const Bytes& input, const fuzz::Box&) {
  const std::wstring text = TextOf(input);
  app::CommandLineOptions options;
  if (!options.ParseOptions(text.c_str(), L':')) return "a command line could not be split";
  if (options.GetOption(L"")) return "the empty name was found";
  for (const auto& [name, value] : options.all()) {
    if (name.find_first_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::wstring::npos)
      return "a name was stored with capitals";
    if (!value.empty() && (value.front() == L'"' || value.back() == L'"'))
      return "a value kept a quote at its end";
    if (!name.empty() && name[0] == L'-' && name != L"-s" && name != L"-?" && name != L"-h" &&
        name != L"--help")
      return "a dash token other than the habitual switches was stored";
    // The empty name is stored ("/:x") but never found.
    if (!name.empty() && options.GetOption(name) != value) return "a stored option reads back differently";
  }
  if (auto folder = options.GetOption(L"s"); folder && !folder->empty()) {
    const std::wstring dir = app::InstallDirFromOption(*folder);
    if (!LastFolderNamesProduct(dir)) return "the install folder does not end in the product's folder";
  }
  if (auto value = options.GetOption(L"restartcode")) {
    if (auto code = app::RestartExitCodeFromValue(*value);
        code && (*code < 1 || *code > 65535 || app::IsNamedExitCode(*code)))
      return "restart code " + std::to_string(*code);
  }
  const std::wstring pmode = options.GetOption(L"pmode").value_or(L"");
  const std::wstring regmode = options.GetOption(L"regmode").value_or(L"");
  if (!pmode.empty()) {
    auto mode = app::ProductModeFromOptions(pmode, regmode, [](const std::wstring& s) { return s == L"reg"; });
    if (mode.pmode != 1 && mode.pmode != 2 && !(mode.pmode == 254 && regmode == L"reg"))
      return "product mode " + std::to_string(mode.pmode);
  }
  return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  return fuzz::Main(argc, argv, {"command_line", ShapeLine, Run, MakeSeeds});
}
