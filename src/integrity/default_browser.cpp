#include "integrity/default_browser.h"

#include <algorithm>
#include <cwctype>
#include <set>

#include <shellapi.h>
#include <shlwapi.h>
#include <tlhelp32.h>

#include "base/registry.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "integrity/medium_integrity_launch.h"
#include "integrity/verify_files.h"
#include "system/platform.h"

namespace integrity {
namespace {

constexpr size_t kMaxCommandLine = 520;
constexpr DWORD kMaxRegistryBytes = 520;
constexpr DWORD kMaxAppPathChars = 260;

// Longer names first where a shorter one occurs inside them.
const BrowserRow kBrowsers[] = {
    {L"launchwinapp.exe", BrowserLaunchKind::kMediumIntegrity, 0, nullptr},
    {L"Tovrenchrome.exe", BrowserLaunchKind::kRunningTest, kPublisherMaker, nullptr},
    {L"chrome.exe", BrowserLaunchKind::kMediumIntegrity, kPublisherGoogle, nullptr},
    {L"Tovrense.exe", BrowserLaunchKind::kMediumIntegrity, kPublisherMaker, nullptr},
    {L"iexplore.exe", BrowserLaunchKind::kMediumIntegrity, 0, nullptr},
    {L"Tovrenbrowser.exe", BrowserLaunchKind::kRunningTest, kPublisherMaker, L"Tovrenbrowser.exe"},
    {L"browser.exe", BrowserLaunchKind::kRunningTest, kPublisherYandex, L"browser.exe"},
    {L"launcher.exe", BrowserLaunchKind::kRunningTest, kPublisherOpera, L"opera.exe"},
    {L"firefox.exe", BrowserLaunchKind::kRunningTest, kPublisherMozilla, L"firefox.exe"},
};
// The empty name is not searched for; MatchBrowser returns this row when the table has no match,
// which means no signer check and a medium-integrity start.
const BrowserRow kAnyOtherBrowser = {L"", BrowserLaunchKind::kMediumIntegrity, 0, nullptr};

std::wstring Upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

std::wstring WithoutQuotes(std::wstring text) {
  text.erase(std::remove(text.begin(), text.end(), L'"'), text.end());
  return text;
}

// A string value shorter than `max_bytes`; empty when missing or of another type.
std::wstring ReadString(HKEY root, const std::wstring& key, const wchar_t* name, DWORD max_bytes,
                        bool expandable_too) {
  base::RegKey opened;
  if (opened.Open(root, key, KEY_QUERY_VALUE, base::RegView::kDefault) != ERROR_SUCCESS) return {};
  base::RegValue value;
  if (opened.ReadValue(name ? name : L"", &value, max_bytes) != ERROR_SUCCESS) return {};
  if (value.type != REG_SZ && !(expandable_too && value.type == REG_EXPAND_SZ)) return {};
  return value.text();
}

// Compares bare file names, trimmed and upper-cased on both sides, since the snapshot's szExeFile
// carries no folder. A failed snapshot counts as not running, which sends LaunchBrowser to the
// medium-integrity start.
bool ProcessRunning(const wchar_t* process_name) {
  base::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return false;
  std::set<std::wstring> running;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    running.insert(Upper(base::TrimWhite(entry.szExeFile)));
  }
  return running.count(Upper(base::TrimWhite(process_name))) != 0;
}

// The new process gets this process's own token, unlike the medium-integrity start. The command
// line must be writable because CreateProcessW may change it.
bool StartDirectly(wchar_t* command_line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
    return false;
  base::UniqueKernelHandle process(started.hProcess);
  base::UniqueKernelHandle thread(started.hThread);
  return true;
}

using Launcher = std::function<bool(const std::wstring& executable)>;

bool TryCommand(const std::wstring& command, const Launcher& launch) {
  // A path cut after its blank keeps the blank; the file's name does not.
  const std::wstring executable = base::TrimRightWhite(ExtractExecutable(command));
  return !executable.empty() && launch(executable);
}

}  // namespace

const BrowserRow& MatchBrowser(const std::wstring& executable) {
  const std::wstring path = Upper(executable);
  for (const BrowserRow& row : kBrowsers) {
    const size_t found = path.find(Upper(row.name));
    // In C:\B\chrome.exe the name is found at index 5 and the row matches; a hit at index 0 does
    // not count. Both sides are upper-cased, so case plays no part.
    if (found != std::wstring::npos && found > 0) return row;
  }
  return kAnyOtherBrowser;
}

std::wstring ExtractExecutable(const std::wstring& command_text) {
  std::wstring text = command_text;
  if (!text.empty() && text[0] == L'"') {
    const size_t closing = text.find(L'"', 1);
    // Keeps the closing quote for the unquoting step: in "C:\b\x.exe" -a the closing quote is at
    // index 11, so 12 characters stay. Text that already ends with that quote needs no cut.
    if (closing != std::wstring::npos && closing + 1 < text.size()) text.resize(closing + 1);
  } else {
    const size_t last_backslash = text.rfind(L'\\');
    if (last_backslash != std::wstring::npos) {
      // Searching from the last backslash leaves blanks in folder names alone, so C:\Program
      // Files\x.exe stays whole. In C:\b\x.exe %1 the blank is at index 10 and 11 characters
      // remain, blank included; TryCommand trims it.
      const size_t blank = text.find(L' ', last_backslash);
      // The blank stays; the shell's unquoting below leaves it at the end.
      if (blank != std::wstring::npos && blank + 1 < text.size()) text.resize(blank + 1);
    }
  }
  if (text.find(L'"') != std::wstring::npos) {
    // PathUnquoteSpacesW edits its argument in place, so it works on a terminated copy, and the
    // result is read back up to its new end.
    std::wstring buffer = text;
    buffer.push_back(L'\0');
    ::PathUnquoteSpacesW(&buffer[0]);
    text = buffer.c_str();
  }
  return text;
}

BrowserStarters SystemBrowserStarters() {
  BrowserStarters starters;
  starters.medium_integrity = [](const wchar_t* command_line) {
    return LaunchAtMediumIntegrity(command_line);
  };
  starters.direct = &StartDirectly;
  starters.is_running = &ProcessRunning;
  starters.verify_publisher = [](const std::wstring& path, int publisher) {
    return VerifyPublisher(path, publisher);
  };
  return starters;
}

bool LaunchBrowser(const wchar_t* executable, const wchar_t* command_line) {
  return LaunchBrowser(executable, command_line, SystemBrowserStarters());
}

bool LaunchBrowser(const wchar_t* executable, const wchar_t* command_line,
                   const BrowserStarters& starters) {
  // 520 characters or more are refused, so at most 519 pass, the same limit
  // LaunchAtMediumIntegrity sets. Longer text is rejected here and not cut, which would open a
  // different address.
  if (!executable || !command_line || ::lstrlenW(command_line) >= int(kMaxCommandLine))
    return false;
  wchar_t writable[kMaxCommandLine + 1] = {};
  ::lstrcpynW(writable, command_line, kMaxCommandLine + 1);
  // Quotes are not legal in a file name, so they must go before the path is opened; the command
  // line keeps its own.
  const std::wstring path = WithoutQuotes(executable);
  const BrowserRow& row = MatchBrowser(path);
  // The checked file stays open against writing and replacement until it has started.
  base::UniqueFileHandle held;
  if (row.publisher) {
    // Sharing for reading only makes this open fail while another program has the file open for
    // writing, and the launch is then refused.
    held.reset(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held || !starters.verify_publisher(path, row.publisher)) return false;
  }
  // A row without a process name skips the running test, so Tovrenchrome.exe takes the
  // medium-integrity start even though its kind is kRunningTest.
  if (row.launch == BrowserLaunchKind::kRunningTest && row.process_name &&
      starters.is_running(row.process_name))
    return starters.direct(writable);
  return starters.medium_integrity(writable);
}

std::wstring BrowserCommandLine(const std::wstring& executable, const std::wstring& url) {
  return L"\"" + executable + L"\" \"" + url + L"\"";
}

bool OpenInDefaultBrowser(const std::wstring& url) {
  if (url.empty()) return false;
  // Captures the address by reference, which holds because the launcher is used only within this
  // call.
  Launcher launch = [&url](const std::wstring& executable) {
    return LaunchBrowser(executable.c_str(), BrowserCommandLine(executable, url).c_str());
  };
  if (system_info::IsVistaOrLater()) {
    const std::wstring progid = ReadString(
        HKEY_CURRENT_USER,
        L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice",
        L"Progid", kMaxRegistryBytes, false);
    // A failure here, a refused signer check included, does not end the search: control goes on to
    // the general http command below.
    if (!progid.empty() &&
        TryCommand(ReadString(HKEY_CLASSES_ROOT, progid + L"\\shell\\open\\command", nullptr,
                              kMaxRegistryBytes, false),
                   launch))
      return true;
  } else {
    // Before Vista there is no integrity level to lower: the shell starts the browser.
    launch = [&url](const std::wstring& executable) {
      // ShellExecuteW reports success as a value above 32; smaller values are error codes.
      return reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", executable.c_str(),
                                                       url.c_str(), nullptr, SW_SHOWNORMAL)) > 32;
    };
  }
  if (TryCommand(ReadString(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", nullptr,
                            kMaxRegistryBytes, false),
                 launch))
    return true;
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const std::wstring explorer = WithoutQuotes(
        ReadString(root, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
                   nullptr, kMaxAppPathChars * sizeof(wchar_t), true));
    // An entry that is missing or points to no existing file passes the turn to the next root.
    if (explorer.empty() || ::GetFileAttributesW(explorer.c_str()) == INVALID_FILE_ATTRIBUTES)
      continue;
    // The first entry whose file exists settles the outcome; if its launch fails, the other root
    // is not tried.
    return TryCommand(explorer, launch);
  }
  return false;
}

}  // namespace integrity
