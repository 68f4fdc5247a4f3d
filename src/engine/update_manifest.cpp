#include "engine/update_manifest.h"
#include "data/resource_ids.h"

#include <windows.h>

namespace engine {
namespace {

constexpr int kManifestResource = BW_RES_FILE_MANIFEST;
const wchar_t kMacro[] = L"%productpath%";

std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

void WriteUpdateManifest(const data::CIniTable& manifest, const std::wstring& install_dir) {
  const std::wstring output = install_dir + L"\\updatecfg.ini";
  for (const std::wstring& section : manifest.Sections()) {
    const std::wstring ver = manifest.GetString(section, L"ver");
    // Lower-casing first leaves the folder's own letter case intact in the result.
    const std::wstring path =
        ReplaceAll(LowerAscii(manifest.GetString(section, L"path")), kMacro, install_dir);
    ::WritePrivateProfileStringW(section.c_str(), L"ver", ver.c_str(), output.c_str());
    ::WritePrivateProfileStringW(section.c_str(), L"path", path.c_str(), output.c_str());
  }
}

void WriteUpdateManifest(const std::wstring& install_dir) {
  data::CIniTable manifest;
  if (!manifest.Load(L"FILE", kManifestResource)) return;
  WriteUpdateManifest(manifest, install_dir);
}

}  // namespace engine
