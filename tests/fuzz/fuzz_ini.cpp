// The installer's UTF-16 INI resources: the language table, the install script and the
// file manifest. Each mutant goes through the table reader, the language choice, the
// script's field splitting and the update-manifest writer.
#include <windows.h>

#include <set>
#include <string>

#include "base/scoped_handle.h"
#include "base/strings.h"
#include "data/ini_table.h"
#include "data/lang_config.h"
#include "engine/update_manifest.h"
#include "fuzz_driver.h"
#include "script/fields.h"

namespace {

using fuzz::Bytes;

constexpr size_t kMostSectionsWritten = 48;

Bytes Wide(const std::wstring& text) {
  return Bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Mutations that know the text is UTF-16 lines.
void ShapeText(fuzz::Random& random, Bytes* input) {
  size_t at = random.Below(input->size() / 2 + 1) * 2;
  switch (random.Below(6)) {
    case 0:  // a very long value
      input->insert(at, Wide(L"\nkey=" + std::wstring(20000 + random.Below(50000), L'A') + L"\n"));
      break;
    case 1:  // a very long section name, and one that never closes
      input->insert(at, Wide(L"\n[" + std::wstring(30000, L's') + (random.OneIn(2) ? L"]\n" : L"\n")));
      break;
    case 2: {  // the same text in another encoding: every second byte dropped (narrow text)
      Bytes narrow;
      for (size_t i = 0; i < input->size(); i += 2) narrow += (*input)[i];
      *input = narrow;
      break;
    }
    case 3:  // shifted by one byte: every unit is read across two characters
      input->erase(0, 1);
      break;
    case 4:  // unpaired surrogates, NULs and byte-order marks inside the text
      input->insert(at, Wide(std::wstring{L'\xD800', L'\0', L'\xFEFF', L'\xDC00', L'=', L'['}));
      break;
    default: {  // a section repeated many times
      size_t start = input->find(std::string("[\0", 2), at);
      if (start == Bytes::npos) start = 0;
      Bytes block = input->substr(start, 2 * (64 + random.Below(512)));
      for (size_t i = 0, n = 2 + random.Below(300); i < n; ++i) input->append(block);
      break;
    }
  }
}

std::string Run(const Bytes& input, const fuzz::Box& box) {
  data::CIniTable table;
  const bool loaded = table.LoadBytes(input.data(), input.size());
  if (loaded != !table.Sections().empty()) return "load result disagrees with the sections found";
  std::set<std::wstring> seen;
  for (const auto& section : table.Sections()) {
    if (!seen.insert(section).second) return "a section is listed twice";
    data::IniSection copy;
    if (!table.HasSection(section) || !table.CopySection(section, &copy))
      return "a listed section cannot be read";
    for (const auto& [key, value] : copy) {
      if (table.GetString(section, key) != value) return "a value reads back differently";
      table.GetInt(section, key, 7);
      for (const auto& field : script::SplitFields(value)) {
        if (field.size() > value.size()) return "a field is longer than its line";
      }
    }
  }
  if (table.HasSection(L"no such section") && !seen.count(L"no such section"))
    return "an absent section is reported present";

  // The language choice ends the run with 101 when it finds no section: either way the
  // choice names a section the table has.
  data::LangSources sources;
  sources.table = table;
  sources.script_has_section = [&](const std::wstring& name) { return table.HasSection(name); };
  data::CLangConfig config;
  if (config.Initialise(std::move(sources)) && !config.table.HasSection(config.current))
    return "the chosen language has no section";
  config.Languages();
  config.UiFontFace();

  // The writer rewrites the whole file for every key it sets (the real manifest of a few
  // hundred sections takes seconds under Wine); larger tables are the end-to-end tests'.
  if (table.Sections().size() > kMostSectionsWritten) return {};
  engine::WriteUpdateManifest(table, box.path);
  WIN32_FIND_DATAW entry;
  base::UniqueFindHandle find(::FindFirstFileW(box.With(L"*").c_str(), &entry));
  if (!find) return {};
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L".." && !base::EqualsNoCase(name, L"updatecfg.ini"))
      return "the manifest writer left another file";
  } while (::FindNextFileW(find.get(), &entry));
  return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  return fuzz::Main(argc, argv, {"ini", ShapeText, Run, nullptr});
}
