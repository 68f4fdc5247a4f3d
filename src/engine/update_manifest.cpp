#include "engine/update_manifest.h"

#include <windows.h>

#include <map>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/strings.h"
#include "data/resource_ids.h"
#include "script/product_path.h"

namespace engine {
namespace {

constexpr int kManifestResource = BW_RES_FILE_MANIFEST;

struct ManifestEntry {
  std::wstring section, ver, path;
};

// The manifest's sections with their values, as the profile API would leave them in a
// new file: a section named twice (in any letter case) keeps its first place and its
// last values.
std::vector<ManifestEntry> Entries(const data::CIniTable& manifest, const std::wstring& install_dir) {
  std::vector<ManifestEntry> entries;
  std::map<std::wstring, size_t> place;
  for (const std::wstring& section : manifest.Sections()) {
    ManifestEntry entry{section, manifest.GetString(section, L"ver"),
                        script::ExpandProductPath(manifest.GetString(section, L"path"), install_dir)};
    auto found = place.emplace(base::ToLower(section), entries.size());
    if (found.second) {
      entries.push_back(std::move(entry));
    } else {
      entries[found.first->second].ver = entry.ver;
      entries[found.first->second].path = entry.path;
    }
  }
  return entries;
}

// A new file is written in one piece, in the lines and the ANSI code page in which the
// profile API writes a new file: a key-by-key write rereads and rewrites the whole file
// for every key, which grows with the square of the product's files.
bool WriteNewManifestFile(const std::vector<ManifestEntry>& entries, const std::wstring& output) {
  std::wstring text;
  for (const ManifestEntry& entry : entries)
    text += L"[" + entry.section + L"]\r\nver=" + entry.ver + L"\r\npath=" + entry.path + L"\r\n";
  std::string bytes;
  if (!text.empty()) {
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    bytes.resize(static_cast<size_t>(size));
    if (::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &bytes[0],
                              size, nullptr, nullptr) != size)
      return false;
  }
  return base::WriteFileBytes(output, bytes.data(), bytes.size());
}

}  // namespace

void WriteUpdateManifest(const data::CIniTable& manifest, const std::wstring& install_dir) {
  const std::wstring output = install_dir + L"\\updatecfg.ini";
  const std::vector<ManifestEntry> entries = Entries(manifest, install_dir);
  if (!base::PathExists(output) && WriteNewManifestFile(entries, output)) return;
  // An existing file (an earlier installation's) keeps its other sections and keys.
  for (const ManifestEntry& entry : entries) {
    ::WritePrivateProfileStringW(entry.section.c_str(), L"ver", entry.ver.c_str(), output.c_str());
    ::WritePrivateProfileStringW(entry.section.c_str(), L"path", entry.path.c_str(), output.c_str());
  }
}

void WriteUpdateManifest(const std::wstring& install_dir) {
  data::CIniTable manifest;
  if (!manifest.Load(L"FILE", kManifestResource)) return;
  WriteUpdateManifest(manifest, install_dir);
}

}  // namespace engine
