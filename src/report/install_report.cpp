#include "report/install_report.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "base/files.h"
#include "base/registry.h"
#include "base/run_log.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "report/url_fetch.h"
#include "report/url_template.h"

namespace report {
namespace {

constexpr wchar_t kExperienceKey[] = L"SOFTWARE\\TovrenBrightwall\\Experience";
constexpr wchar_t kExperienceValue[] = L"UserExperience";
constexpr DWORD kDownloadConfigChars = 128;

bool UserExperienceJoined() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kExperienceKey, KEY_QUERY_VALUE, base::RegView::k32) != ERROR_SUCCESS)
    return true;
  return key.ReadDword(kExperienceValue).value_or(1) != 0;
}

std::wstring Number(long value) { return base::Format(L"%ld", value); }

std::wstring NationAndCodePage(const ReportContext& context) {
  return base::Format(L"&ACP=%u&GEOID=%d", context.code_page, context.nation);
}

}  // namespace

std::wstring InstallReportUrl(int status, const ProductInfo& info, const ReportContext& context) {
  // A failure takes precedence over the upgrade case. Status 5 with the machine identifier M gives
  // the failure address followed by id=5&mid=M and the remaining values.
  if (status != 0) {
    if (context.err_link.empty()) return {};
    return context.err_link + L"id=" + Number(status) + L"&mid=" + info.mid + L"&ver=" +
           info.ver + L"&lan=" + info.lan + L"&os=" + info.os + L"&ch=" + info.ch + L"&ref=ts";
  }
  if (context.installed_before) {
    const std::wstring& page = info.urls[UrlTable::kUpgradePage];
    if (page.empty()) return {};
    // The code page and nation travel inside the fifth value: channel abc with code page 1252 and
    // nation 244 is filled in as abc&ACP=1252&GEOID=244. On a first install they follow the ue
    // value instead.
    return FillTemplate(page, {info.mid, info.ver, info.lan, info.os,
                               info.ch + NationAndCodePage(context)});
  }
  const std::wstring& page = info.urls[UrlTable::kInstallPage];
  if (page.empty()) return {};
  const std::wstring ue = (context.user_experience ? L"1" : L"0") + NationAndCodePage(context);
  return FillTemplate(page, {info.mid, info.ver, info.lan, info.os, info.ch}) + L"&ue=" + ue;
}

std::wstring DamagedFileReportUrl(const std::wstring& file_path, bool opened_download_page,
                                  const ProductInfo& info) {
  std::vector<wchar_t> name(file_path.begin(), file_path.end());
  // PathStripPathW works in place on a terminated buffer. The resize pads a short path with zeros
  // and cuts a long one, and the next line guarantees the terminator even when the path filled all
  // MAX_PATH characters.
  name.resize(MAX_PATH);
  name.back() = L'\0';
  ::PathStripPathW(name.data());
  if (!name[0]) return {};
  return info.urls[UrlTable::kBase] + L"nosign.htm?f=" + name.data() + L"&re=" +
         (opened_download_page ? L"y" : L"n") + L"&mid=" + info.mid + L"&ver=" + info.ver +
         L"&lan=" + info.lan + L"&os=" + info.os + L"&ch=" + info.ch;
}

std::wstring DownloadPageUrlFor(const std::wstring& download_template,
                                const std::wstring& language, const std::wstring& channel) {
  if (language.empty() || channel.empty()) return {};
  const std::wstring& pattern =
      download_template.empty() ? UrlTable::DefaultDownloadPage() : download_template;
  return FillTemplate(pattern, {language, channel});
}

ReportContext CurrentReportContext() {
  ReportContext context;
  const data::CLangConfig& lang = data::LangConfig();
  context.installed_before = lang.installed;
  context.err_link = lang.err_link;
  context.code_page = ::GetACP();
  context.nation = static_cast<int>(::GetUserGeoID(GEOCLASS_NATION));
  return context;
}

void SendInstallReport(int status) {
  // The setting only chooses between ue=1 and ue=0 here and does not hold the report back, unlike
  // in SendDamagedFileReport.
  ReportContext context = CurrentReportContext();
  // Only a first install carries the opt-in.
  if (status == 0 && !context.installed_before) context.user_experience = UserExperienceJoined();
  const std::wstring url = InstallReportUrl(status, Product(), context);
  // An empty address fails at once; nothing leaves the machine.
  if (url.empty()) return;
  const bool answered = FetchPlainWithin(url, kInstallReportLimitMs);
  base::Log(L"install report " + url + (answered ? L": sent" : L": not answered in time"));
}

void SendDamagedFileReport(const std::wstring& file_path, bool opened_download_page) {
  if (!UserExperienceJoined()) return;
  const std::wstring url = DamagedFileReportUrl(file_path, opened_download_page, Product());
  if (url.empty()) return;
  base::Log(L"damaged-file report " + url);
  FetchBounded(url.c_str(), kDamagedFileReportLimitMs);
}

std::wstring DownloadPageUrl() {
  const ProductInfo& info = Product();
  const std::wstring config = base::JoinPath(info.product_folder, L"config.ini");
  wchar_t language[kDownloadConfigChars] = {};
  wchar_t channel[kDownloadConfigChars] = {};
  // Without a folder both buffers stay empty, and so does the resulting address. The test also
  // keeps a bare config.ini from being looked up, which the profile functions would search for in
  // the Windows folder. Neither value has a default, so an unset language gives no page, whereas
  // the snapshot's lan falls back to "en".
  if (!info.product_folder.empty()) {
    ::GetPrivateProfileStringW(L"UI", L"language", L"", language, kDownloadConfigChars,
                               config.c_str());
    ::GetPrivateProfileStringW(L"UI", L"channel", L"", channel, kDownloadConfigChars,
                               config.c_str());
  }
  return DownloadPageUrlFor(info.urls[UrlTable::kDownloadPage], language, channel);
}

bool OpenDownloadPage() {
  const std::wstring url = DownloadPageUrl();
  if (url.empty()) return false;
  const HINSTANCE opened = ::ShellExecuteW(nullptr, L"Open", url.c_str(), nullptr, nullptr, SW_SHOW);
  // ShellExecuteW returns a number dressed as a handle; values up to 32 are error codes.
  return reinterpret_cast<INT_PTR>(opened) > 32;
}

}  // namespace report
