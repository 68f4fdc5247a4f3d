#include "register/lang_fixture.h"

#include "data/lang_config.h"
#include "engine/run_flags.h"

namespace register_test {
namespace {

// The two languages differ in each text, so a result shows which section it came from.
const wchar_t kTable[] =
    L"[default]\r\nlanguages=en;de\r\n"
    L"[en]\r\nname=English\r\ntitle=Tovren Brightwall\r\npublisher=Tovren Security Center\r\n"
    L"lnkpath=Tovren Test Center\\Tovren Brightwall\r\nlnk1=Tovren Brightwall.lnk\r\n"
    L"lnk2=Uninstall.lnk\r\n"
    L"[de]\r\nname=Deutsch\r\ntitle=Tovren Brightwall DE\r\npublisher=Tovren Sicherheit\r\n"
    L"lnkpath=Tovren Test Zentrum\\Brightwall\r\nlnk1=Brightwall Start.lnk\r\n"
    L"lnk2=Deinstallieren.lnk\r\n";

// A field that tests change has to be reset here, or it leaks into later tests.
void Reset() {
  data::CLangConfig& lang = data::LangConfig();
  lang.table = data::CIniTable();
  lang.texts.clear();
  lang.current.clear();
  lang.install_dir.clear();
  lang.channel.clear();
  lang.regmode.clear();
  lang.installed = false;
  // The product settings tests count on this 2 as the mode when they set none.
  lang.pmode = 2;
  engine::Flags() = engine::RunFlags();
}

}  // namespace

LangFixture::LangFixture(const std::wstring& install_dir, const std::wstring& language,
                         bool installed) {
  Reset();
  data::CLangConfig& lang = data::LangConfig();
  // The byte order mark marks the data as UTF-16, and the size below is in bytes, two per
  // character.
  const std::wstring text = std::wstring(L"\uFEFF") + kTable;
  lang.table.LoadBytes(text.data(), text.size() * sizeof(wchar_t));
  lang.SetLanguage(language);
  lang.install_dir = install_dir;
  lang.installed = installed;
}

LangFixture::~LangFixture() { Reset(); }

DWORD ValueSize(HKEY root, const std::wstring& path, const std::wstring& name, base::RegView view,
                DWORD* type) {
  base::RegKey key;
  if (key.Open(root, path, KEY_QUERY_VALUE, view) != ERROR_SUCCESS) return 0;
  DWORD size = 0, kind = 0;
  if (::RegQueryValueExW(key.get(), name.c_str(), nullptr, &kind, nullptr, &size) != ERROR_SUCCESS)
    return 0;
  if (type) *type = kind;
  return size;
}

}  // namespace register_test
