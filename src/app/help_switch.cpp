#include "app/help_switch.h"

#include <windows.h>

#include "app/command_line.h"
#include "app/option_effects.h"
#include "base/scoped_handle.h"
#include "base/status_codes.h"
#include "base/strings.h"

namespace app {
namespace {

struct HelpLine {
  const wchar_t* left;
  const wchar_t* right;
};

// Short lines: the message box breaks longer ones.
constexpr HelpLine kSwitches[] = {
    {L"/s[:<folder>]", L"install silently (into <folder>)"},
    {L"/quiet /silent", L"install silently, as /s"},
    {L"/verysilent -s", L"install silently, as /s"},
    {L"/show", L"start the product after /s"},
    {L"/c:<channel>", L"distribution channel"},
    {L"/pmode:<mode>", L"protection mode 1, 2 or 254"},
    {L"/regmode:<name>", L"script section for mode 254"},
    {L"/ent", L"enterprise channel (\"ENT.\")"},
    {L"/autodeploy", L"install as soon as shown"},
    {L"/post[:wait]", L"go on after a restart"},
    {L"/restartcode:<n>", L"with /s: exit <n>, not 0, when"},
    {L"", L"a file waits for the next boot"},
    {L"/log[:<file>]", L"write a log of the run"},
    {L"/? /h /help", L"this help; exit code 0,"},
    {L"-? -h --help", L"with /s exit code 104"},
};

// A row stands for `code` alone while `last_code` is 0, else for the codes from `code` to
// `last_code`, both included.
struct ExitLine {
  int code;
  const wchar_t* meaning;
  int last_code = 0;  // a range of codes with one meaning
};

constexpr ExitLine kExitCodes[] = {
    {base::kExitSuccess, L"installed (interactive: window shown)"},
    {base::kExitNoLanguageTable, L"no language table or work folder"},
    {base::kExitNoGdiplus, L"GDI+ is missing"},
    {base::kExitNoStagingFolder, L"no staging folder"},
    {base::kExitHelpWithSilentRun, L"help asked for with /s"},
    {base::kExitAlreadyRunning, L"another installer runs"},
    {base::kExitNotElevated, L"not elevated"},
    {base::kStatusWindowsNotSupported, L"Windows version not supported"},
    {base::kStatusFolderNotWritable, L"work folder not writable"},
    {base::kStatusInstallFolderNotCreatable, L"install folder not creatable"},
    {base::kStatusPayloadFileMissing, L"an unpacked file is missing"},
    {base::kStatusNotEnoughSpace, L"not enough free space"},
    {base::kStatusNotFixedLocalDisk, L"not a fixed local disk"},
    {base::kStatusInstallFolderEmpty, L"no install folder"},
    {base::kStatusSelfProtectionRefused, L"self-protection refused"},
    {base::kStatusNewerVersionInstalled, L"a newer version is installed"},
    {base::kStatusArchiveLibrary, L"archive handler unusable"},
    {base::kStatusExtraction, L"payload did not extract"},
    {base::kStatusPayloadArchiveNotWritten, L"payload archive not written"},
    {base::kStatusPayloadFileNotPlaced, L"a file could not be placed"},
    {base::kStatusSilentStartFailed, L"did not start: no window"},
    {base::kStatusConflictChineseEdition, L"a conflicting product",
     base::kStatusConflictVazuvod},
    {base::kStatusConflictBrightwall, L"another Brightwall edition"},
    {base::kStatusCleanupToolRunning, L"clean-up tool runs (report only)"},
    {base::kExitNoWorker, L"out of memory"},
};

// A text of `width` characters or more comes back whole, with no space to part it from the next
// column.
std::wstring Padded(std::wstring text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), L' ');
  return text;
}

// A standard output worth writing to: a console, a pipe or a file the caller handed over.
bool Usable(HANDLE out) {
  // GetFileType also answers FILE_TYPE_UNKNOWN for a handle that is not null but no longer valid.
  return out && out != INVALID_HANDLE_VALUE && ::GetFileType(out) != FILE_TYPE_UNKNOWN;
}

bool WriteAll(HANDLE out, const std::wstring& text) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console, which tells the two cases apart: a console takes
  // the wide text as it is, a pipe or a file gets UTF-8 bytes.
  if (::GetConsoleMode(out, &mode)) {
    DWORD written = 0;
    return ::WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
  }
  const std::string bytes = base::WideToUtf8(text);
  DWORD written = 0;
  return ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

}  // namespace

HelpRequest HelpRequested(const wchar_t* command_line) {
  CommandLineOptions options;
  if (!options.ParseOptions(command_line, L':')) return HelpRequest::kNone;
  for (const wchar_t* name : kHelpSwitches) {
    if (options.GetOption(name))
      return AsksForSilentRun(options) ? HelpRequest::kHelpWithSilentRun : HelpRequest::kHelp;
  }
  return HelpRequest::kNone;
}

bool IsNamedExitCode(int exit_code) {
  for (const ExitLine& line : kExitCodes) {
    if (exit_code == line.code || (exit_code > line.code && exit_code <= line.last_code))
      return true;
  }
  return false;
}

std::wstring ExitCodeMeaning(int exit_code) {
  for (const ExitLine& line : kExitCodes) {
    // The first matching row wins. A row from 20 to 22 would match 20 by the first test, 21 and 22
    // by the second; with `last_code` 0 a positive code can pass only the first.
    if (exit_code == line.code || (exit_code > line.code && exit_code <= line.last_code))
      return line.meaning;
  }
  return L"unknown exit code";
}

std::wstring HelpText() {
  std::wstring text = L"Switches:\r\n";
  // The longest switch, "/regmode:<name>", has 15 characters, so a column of 18 leaves at least
  // three spaces.
  for (const HelpLine& line : kSwitches)
    text += L"  " + Padded(line.left, 18) + line.right + L"\r\n";
  text += L"\r\nExit codes:\r\n";
  for (const ExitLine& line : kExitCodes) {
    std::wstring code = std::to_wstring(line.code);
    // A range of two three-digit codes takes seven characters and still leaves two spaces in the
    // column of nine.
    if (line.last_code) code += L"-" + std::to_wstring(line.last_code);
    text += L"  " + Padded(code, 9) + line.meaning + L"\r\n";
  }
  return text;
}

void ShowHelp(const std::wstring& text, bool may_show_box) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (Usable(out) && WriteAll(out, text)) return;
  // A GUI program started from a console has no output of its own: the parent's console.
  if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
    base::UniqueFileHandle console(::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
    if (console && WriteAll(console.get(), text)) return;
  }
  if (!may_show_box) return;
  ::MessageBoxW(nullptr, text.c_str(), L"Tovren Brightwall Setup", MB_OK | MB_ICONINFORMATION);
}

}  // namespace app
