// The reports the installer sends to the maker's statistics service: how an installation
// ended, and which file failed its signature check. Every report is bounded in time and
// silent when it fails; none changes the installer's exit code.
#pragma once

#include <windows.h>

#include <string>

#include "report/product_info.h"

namespace report {

// How long the caller waits for a report's thread.
constexpr DWORD kInstallReportLimitMs = 10000;
constexpr DWORD kDamagedFileReportLimitMs = 4000;

// What an install report depends on besides the snapshot.
struct ReportContext {
  bool installed_before = false;  // an upgrade or reinstall
  std::wstring err_link;          // the failure-report address, expected to end in "?"
  bool user_experience = true;    // the user's opt-in to usage statistics
  UINT code_page = 0;
  int nation = 0;
};

// The address of the report of `status`: the failure address with the status as "id", the
// upgrade page (slot 9) or the first-install page (slot 7) with "ue". Empty when there is
// none to send. No value is URL-encoded.
std::wstring InstallReportUrl(int status, const ProductInfo& info, const ReportContext& context);

// "nosign.htm" under the base (slot 17) with the file's name; empty when the name is.
std::wstring DamagedFileReportUrl(const std::wstring& file_path, bool opened_download_page,
                                  const ProductInfo& info);

// The download page of a product language and channel; empty unless both are given.
std::wstring DownloadPageUrlFor(const std::wstring& download_template,
                                const std::wstring& language, const std::wstring& channel);

// The installer's state and the machine's answers (ANSI code page, nation); the opt-in is
// left as joined.
ReportContext CurrentReportContext();

// Sends the report of `status` and returns when it is sent or after at most 10 s.
void SendInstallReport(int status);
// Sends the damaged-file report unless the user opted out; at most 4 s.
void SendDamagedFileReport(const std::wstring& file_path, bool opened_download_page);
// The download page for the installed product's language and channel, or empty.
std::wstring DownloadPageUrl();
// Opens DownloadPageUrl() in the browser; false when there is none or it did not open.
bool OpenDownloadPage();

}  // namespace report
