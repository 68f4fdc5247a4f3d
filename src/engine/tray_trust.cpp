/*
 * Decides which program may act as the tray pipe's server, by its place in the install folder and
 * then by file trust, and installs that rule in the tray client.
 */
#include "engine/tray_trust.h"

#include "base/files.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "integrity/file_trust.h"
#include "trayipc/tray_client.h"

namespace engine {
namespace {

// The Run entry starts one or the other by Windows version; both are the tray.
constexpr const wchar_t* kTrayPrograms[] = {L"safemon\\NvSafeTray.exe", L"safemon\\TovrenTray.exe"};

}  // namespace

bool IsProductTray(const std::wstring& install_dir, const std::wstring& server_image,
                   const FileTrust& trusted) {
  if (install_dir.empty() || server_image.empty()) return false;
  for (const wchar_t* program : kTrayPrograms) {
    // The trust check runs only on a matching path: a trusted file elsewhere is refused, and so is
    // a match when `trusted` is empty.
    if (base::EqualsNoCase(server_image, base::JoinPath(install_dir, program)))
      return trusted && trusted(server_image);
  }
  return false;
}

void TrustOnlyTheProductTray() {
  trayipc::TrayClient::SetServerCheck([](const std::wstring& server_image) {
    return IsProductTray(data::LangConfig().install_dir, server_image,
                         [](const std::wstring& path) { return integrity::IsTrustedFile(path); });
  });
}

}  // namespace engine
