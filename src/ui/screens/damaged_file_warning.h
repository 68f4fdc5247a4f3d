// The warning that a file of the product failed the trust check and was not started: a
// system message box in the product's language that offers the download page, followed by
// the damaged-file report.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace ui {

struct DamagedFileMessage {
  std::wstring text;  // ends where the refused file's path is appended
  std::wstring caption;
};

// The message for a product language code (compared without regard to case, blanks around
// it ignored); an unknown or empty code gives the English one.
DamagedFileMessage DamagedFileMessageFor(const std::wstring& language);

// The product's config.ini: in `product_folder`, else next to the installer
// (`installer_folder`), else in the installer folder's parent; empty when none exists.
std::wstring FindProductConfig(const std::wstring& product_folder,
                               const std::wstring& installer_folder);

// What the warning does around the box, replaceable for tests.
struct DamagedFileActions {
  // Shows the box; answers IDYES, IDNO or 0 when it could not be shown.
  int (*ask)(HWND owner, const std::wstring& text, const std::wstring& caption) = nullptr;
  // Opens the download page; true when it opened.
  std::function<bool()> open_download_page;
  void (*send_report)(const std::wstring& path, bool opened_download_page) = nullptr;
};

// Opens an address in the user's browser; true when it opened.
using BrowserOpener = bool (*)(const std::wstring& url);

// The system's box, the page through `open_in_browser`, the statistics report.
DamagedFileActions SystemDamagedFileActions(BrowserOpener open_in_browser);

// Shows the warning for `path` (language from the product's config.ini, English without
// one), opens the download page through `open_in_browser` (the caller's default-browser
// launch) on Yes and sends the report either way.
void ReportUntrustedFile(const std::wstring& path, BrowserOpener open_in_browser);
void ReportUntrustedFile(const std::wstring& path, const std::wstring& config_file,
                         const DamagedFileActions& actions);

}  // namespace ui
