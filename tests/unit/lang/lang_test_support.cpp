/*
 * Turns wide text into UTF-16 bytes and loaded tables, and lets a test replace the machine's
 * locale by plain field values. TableFromText goes through the reader's own LoadBytes, so its
 * tables follow the grammar under test. Probe wraps the fields in callbacks that answer in place
 * of the system.
 */
#include "lang_test_support.h"

#include <cstring>

#include "base/files.h"
#include "base/strings.h"

namespace lang_test {

const wchar_t kAppPathsKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\NvSafeMain.exe";
const wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::vector<unsigned char> Utf16Bytes(const std::wstring& text, bool with_bom) {
  std::wstring all = with_bom ? L"\uFEFF" + text : text;
  std::vector<unsigned char> bytes(all.size() * sizeof(wchar_t));
  if (!bytes.empty()) std::memcpy(bytes.data(), all.data(), bytes.size());
  return bytes;
}

data::CIniTable TableFromText(const std::wstring& text) {
  data::CIniTable table;
  std::vector<unsigned char> bytes = Utf16Bytes(text, true);
  table.LoadBytes(bytes.data(), bytes.size());
  return table;
}

data::LocaleProbe FakeMachine::Probe() const {
  data::LocaleProbe probe;
  // Each callback captures its own copy, so the probe stays usable after the FakeMachine is gone,
  // and later changes to its fields do not reach it.
  const FakeMachine machine = *this;
  probe.ui_language = [machine] { return machine.ui_language; };
  probe.nation = [machine] { return machine.nation; };
  probe.ansi_code_page = [machine] { return machine.ansi_code_page; };
  probe.keyboard_layouts = [machine] { return machine.keyboard_layouts; };
  probe.font_installed = [machine](const std::wstring& face) {
    return machine.fonts.count(face) > 0;
  };
  probe.system_version = [machine] { return machine.system_version; };
  probe.kernel_version = [machine] { return machine.kernel_version; };
  return probe;
}

}  // namespace lang_test
