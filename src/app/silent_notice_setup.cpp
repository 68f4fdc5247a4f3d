/*
 * Gathers the facts for the silent notice from the run flags, the language configuration and the
 * installed files. A run that is no upgrade returns before any file is looked at.
 */
#include "app/silent_notice_setup.h"

#include <windows.h>

#include "base/files.h"
#include "data/lang_config.h"
#include "data/product_folder.h"
#include "engine/run_flags.h"
#include "system/file_version.h"
#include "system/platform.h"

namespace app {

ui::SilentNoticeSetup SilentNoticeSetupForRun() {
  ui::SilentNoticeSetup setup;
  setup.upgrade = engine::Flags().silent && data::LangConfig().installed;
  setup.vista_or_later = system_info::IsVistaOrLater();
  if (!setup.upgrade) return setup;
  const std::wstring folder = data::InstalledProductFolder();
  DWORD ms = 0, ls = 0;
  // Without a folder the path would name the current drive's root.
  if (!folder.empty() && folder.size() < MAX_PATH &&
      system_info::GetFileVersion(base::JoinPath(folder, L"NvVer.dll"), &ms, &ls)) {
    // The high word is the major number: 0x00050002 gives 5 and 2. When the version cannot be
    // read, both fields keep their initial values.
    setup.installed_major = HIWORD(ms);
    setup.installed_minor = LOWORD(ms);
  }
  return setup;
}

}  // namespace app
