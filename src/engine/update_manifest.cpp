#include "engine/update_manifest.h"

#include <windows.h>

#include "data/resource_ids.h"
#include "script/product_path.h"

namespace engine {
namespace {

constexpr int kManifestResource = BW_RES_FILE_MANIFEST;

}  // namespace

void WriteUpdateManifest(const data::CIniTable& manifest, const std::wstring& install_dir) {
  const std::wstring output = install_dir + L"\\updatecfg.ini";
  for (const std::wstring& section : manifest.Sections()) {
    const std::wstring ver = manifest.GetString(section, L"ver");
    const std::wstring path =
        script::ExpandProductPath(manifest.GetString(section, L"path"), install_dir);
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
