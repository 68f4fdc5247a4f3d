#include "engine/product_config.h"

#include <windows.h>

#include <string>

#include "base/files.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "engine/run_flags.h"

namespace engine {
namespace {

// The private-profile writer keeps a file in UTF-16 only when it already starts with the
// byte-order mark; a file it creates itself would be written in the ANSI code page.
void StartUtf16File(const std::wstring& path, bool fresh_install) {
  if (!fresh_install && base::PathExists(path)) return;
  const unsigned char bom[2] = {0xFF, 0xFE};
  base::WriteFileBytes(path, bom, sizeof(bom));
}

void Put(const std::wstring& file, const wchar_t* section, const wchar_t* key,
         const std::wstring& value) {
  ::WritePrivateProfileStringW(section, key, value.c_str(), file.c_str());
}

bool HasChannel(const std::wstring& file) {
  wchar_t channel[100] = {};
  ::GetPrivateProfileStringW(L"UI", L"channel", L"", channel, 100, file.c_str());
  return channel[0] != L'\0';
}

bool IsEnterpriseChannel(const std::wstring& channel) {
  return channel.size() >= 4 && base::EqualsNoCase(channel.substr(0, 4), L"ENT.");
}

void WriteMainConfig(const data::CLangConfig& lang, bool fresh) {
  const std::wstring file = lang.install_dir + L"\\config.ini";
  StartUtf16File(file, fresh);
  Put(file, L"UI", L"language", lang.current);
  Put(file, L"UI", L"title", lang.Text(L"title"));
  // The channel records where the product came from; an upgrade keeps it, except that an
  // enterprise deployment may claim the product for its own channel.
  const bool write_channel =
      fresh || !HasChannel(file) || (engine::Flags().ent && IsEnterpriseChannel(lang.channel));
  if (write_channel) Put(file, L"UI", L"channel", lang.channel);
}

void WriteLanguageConfig(const data::CLangConfig& lang, bool fresh) {
  const std::wstring folder = lang.install_dir + L"\\i18n";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring file = folder + L"\\i18n.ini";
  StartUtf16File(file, fresh);
  Put(file, L"Main", L"Language", lang.current);
  Put(file, L"Main", L"DefaultLanguage", L"en");
  Put(file, L"Font", L"Name1", L"\u5FAE\u8EDF\u6B63\u9ED1\u9AD4");
  Put(file, L"Font", L"Size1", L"-12");
  Put(file, L"Font", L"Name2", L"Tahoma");
  Put(file, L"Font", L"Size2", L"-12");
  Put(file, L"Font", L"Name3", L"\u7D30\u660E\u9AD4");
  Put(file, L"Font", L"Size3", L"-12");
}

void WriteSoftwareManagerConfig(const data::CLangConfig& lang, bool fresh) {
  const std::wstring folder = lang.install_dir + L"\\softmgr";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring file = folder + L"\\AdvUtils.ini";
  StartUtf16File(file, fresh);
  Put(file, L"qurl", L"lang", lang.current);
  Put(file, L"qurl", L"default_lang", L"en");
}

}  // namespace

bool WriteProductConfig() {
  const data::CLangConfig& lang = data::LangConfig();
  const bool fresh = !lang.installed;
  WriteMainConfig(lang, fresh);
  WriteLanguageConfig(lang, fresh);
  WriteSoftwareManagerConfig(lang, fresh);
  return true;
}

}  // namespace engine
