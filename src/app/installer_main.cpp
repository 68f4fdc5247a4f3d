#include "app/installer_main.h"

#include <commctrl.h>
#include <shlobj.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/channel_from_name.h"
#include "app/command_line.h"
#include "app/compat_cleanup.h"
#include "app/elevation.h"
#include "app/help_switch.h"
#include "app/option_effects.h"
#include "app/quiet_wait.h"
#include "app/run_log_setup.h"
#include "app/referral_open.h"
#include "app/report_wiring.h"
#include "app/silent_notice_setup.h"
#include "app/staging_folder.h"
#include "base/com_ptr.h"
#include "base/files.h"
#include "base/run_log.h"
#include "base/scoped_gdi.h"
#include "base/scoped_handle.h"
#include "base/status_codes.h"
#include "base/system_library.h"
#include "data/lang_config.h"
#include "data/resource_ids.h"
#include "engine/conflict_checks.h"
#include "engine/finish_install.h"
#include "engine/install_preconditions.h"
#include "engine/tray_trust.h"
#include "engine/install_proc.h"
#include "engine/leftovers.h"
#include "engine/run_flags.h"
#include "engine/self_protection_query.h"
#include "engine/self_protection_release.h"
#include "engine/window_lookup.h"
#include "integrity/default_browser.h"
#include "integrity/public_dll_helper.h"
#include "report/install_report.h"
#include "report/product_info.h"
#include "system/platform.h"
#include "system/protected_folder.h"
#include "trayipc/tray_client.h"
#include "trayipc/tray_session.h"
#include "ui/screens/main_dlg.h"
#include "ui/screens/message_captions.h"
#include "ui/screens/restart_prompt.h"
#include "ui/screens/silent_notice.h"
#include "ui/toolkit/gdiplus_loader.h"
#include "ui/toolkit/link_opener.h"
#include "ui/toolkit/skin.h"

namespace app {
namespace {

// The common controls are taken by name: the manifest asks for their side-by-side version 6,
// and side-by-side redirection comes before every folder of the search.
void RegisterCommonControlClasses() {
  HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
  if (!controls) return;
  using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto init = reinterpret_cast<InitFn>(
      reinterpret_cast<void*>(::GetProcAddress(controls, "InitCommonControlsEx")));
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_BAR_CLASSES};
  if (init) init(&classes);
}

constexpr wchar_t kInstanceMutex[] = L"Local\\VantorSafeI18NInstaller";
constexpr wchar_t kMainWindowClass[] = L"VantorInstallerClass";

// What start-up leaves for the road and the tear-down.
struct Session {
  HINSTANCE instance = nullptr;
  int show_command = SW_SHOWNORMAL;
  std::wstring staging_folder;
  // The written base library, held against changes until it is loaded.
  base::UniqueFileHandle base_library_pin;
  // The staging folder, marked as in use for as long as the run lives.
  base::UniqueFileHandle staging_folder_hold;
  base::UniqueKernelHandle instance_mutex;
  // What a silent run that leaves files for the next boot ends with instead of 0.
  std::optional<int> restart_exit_code;
  Road road = Road::kStartUp;
};

// Steps 3 and 4: the staging folder under the temporary folder, or under the
// all-users application data folder when that fails. False: nowhere to stage.
bool StageInFallbackFolder(Session* session) {
  wchar_t common_app_data[MAX_PATH];
  if (!::SHGetSpecialFolderPathW(nullptr, common_app_data, CSIDL_COMMON_APPDATA, TRUE))
    return false;
  StagingResult staged = StageBaseLibrary(common_app_data);
  session->staging_folder = staged.folder;
  session->base_library_pin = std::move(staged.pinned);
  session->staging_folder_hold = std::move(staged.held);
  return staged.written;
}

bool PrepareStagingFolder(const std::wstring& temp_folder, Session* session) {
  StagingResult staged = StageBaseLibrary(temp_folder);
  session->staging_folder = staged.folder;
  session->base_library_pin = std::move(staged.pinned);
  session->staging_folder_hold = std::move(staged.held);
  if (staged.written) return true;
  if (!staged.folder.empty()) ScheduleDeletionAtBoot(staged.folder);
  return StageInFallbackFolder(session);
}

std::wstring DefaultInstallFolder() {
  wchar_t program_files[MAX_PATH] = {};
  int folder = system_info::Is64BitWindows() ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES;
  if (!::SHGetSpecialFolderPathW(nullptr, program_files, folder, FALSE)) return {};
  return base::JoinPath(program_files, L"Tovren\\Brightwall");
}

void ApplyCommandLine(const wchar_t* command_line, Session* session) {
  CommandLineOptions options;
  if (!options.ParseOptions(command_line, L':') || options.empty()) return;
  OptionHooks hooks;
  hooks.script_section_exists = [](const std::wstring& name) {
    return data::SectionExists(L"FILE", BW_RES_INSTALL_SCRIPT, name);
  };
  hooks.quiet_system_wait = [] { WaitForQuietSystem(SystemQuietWaitProbe()); };
  ApplyOptions(options, data::LangConfig(), engine::Flags(), hooks);
  if (auto value = options.GetOption(L"restartcode")) {
    session->restart_exit_code = RestartExitCodeFromValue(*value);
    if (!session->restart_exit_code)
      base::Log(L"restart code \"" + *value +
                L"\" not taken: a number from 1 to 65535 that is none of the installer's codes");
  }
}

// What earlier runs left behind goes once this run holds the instance mutex: no other
// installer of this session runs then, and one in another session holds its folders.
void RemoveEarlierLeftovers(const Session& session) {
  if (!system_info::RunsAsAdministrator()) return;
  engine::RunPlaces places;
  wchar_t folder[MAX_PATH] = {};
  const DWORD temp_length = ::GetTempPathW(MAX_PATH, folder);
  if (temp_length > 0 && temp_length < MAX_PATH) places.temp_folder = folder;
  if (::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_APPDATA, FALSE))
    places.common_app_data = folder;
  const data::CLangConfig& config = data::LangConfig();
  places.install_folder = config.install_dir.empty() ? DefaultInstallFolder() : config.install_dir;
  engine::RemoveLeftovers(engine::LeftoverRoots(places), {session.staging_folder});
}

// Step 10: a compatibility layer set on the program is removed, and the program
// restarts itself once without it, with this run's arguments. A silent run waits for the
// restarted copy and answers with its exit code, so that the caller learns the real
// outcome; an interactive run leaves the work to the copy. Nothing when no layer was
// removed, or when the copy did not start: this run then goes on itself.
std::optional<int> RestartWithoutCompatibilityLayer(const std::wstring& program_path,
                                                    const wchar_t* command_line) {
  if (!RemoveCompatibilityLayer(program_path)) return std::nullopt;
  std::wstring restart = L"\"" + program_path + L"\"";
  if (command_line && *command_line) restart += std::wstring(L" ") + command_line;
  STARTUPINFOW startup{sizeof(startup)};
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program_path.c_str(), &restart[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started))
    return std::nullopt;
  base::UniqueKernelHandle process(started.hProcess);
  base::UniqueKernelHandle thread(started.hThread);
  if (!engine::Flags().silent) return base::kExitSuccess;
  DWORD exit_code = 0;
  if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(process.get(), &exit_code))
    return base::kExitAlreadyRunning;  // the restarted copy may still be installing
  return static_cast<int>(exit_code);
}

bool TakeInstanceMutex(Session* session) {
  base::UniqueKernelHandle mutex(::CreateMutexW(nullptr, TRUE, kInstanceMutex));
  const DWORD error = ::GetLastError();
  // A mutex of that name that this account may not open belongs to an installer that
  // runs under another account.
  const bool another_runs =
      error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED);
  if (!another_runs) {
    session->instance_mutex = std::move(mutex);
    return true;
  }
  if (!engine::Flags().silent) {
    if (HWND first = engine::FindWindowByClass(kMainWindowClass, nullptr))
      BringWindowToFront(first);
  }
  return false;
}

// An upgrade must be accepted by the installed product's self-protection: its driver
// vouches for this process, or (on XP, or when the driver says no) its tool releases it.
bool SelfProtectionAllowsUpgrade(const std::wstring& install_dir) {
  if (!system_info::IsWindowsXp() && engine::IsTrustedBySelfProtection(::GetCurrentProcessId()))
    return true;
  return engine::ReleaseSelfProtection(install_dir);
}

int RunSilentRoad() {
  data::CLangConfig& config = data::LangConfig();
  if (config.install_dir.empty()) config.SetInstallDir(DefaultInstallFolder(), false);
  if (config.installed && !SelfProtectionAllowsUpgrade(config.install_dir))
    return base::kStatusSelfProtectionRefused;

  engine::CInstallProc worker;
  base::Log(L"install folder " + config.install_dir + L", work folder " + worker.work_dir);
  int status = worker.status;
  if (status == 0) status = engine::CheckInstallPreconditions(worker.status);
  ui::CSilentMsgHanlder notice(SilentNoticeSetupForRun());
  if (status == 0) {
    // No prompt and no window: a restart that is owed waits for the user's own.
    if (worker.RunSilent(notice))
      engine::FinishInstall(config.install_dir, engine::FinishRoad());
    else
      status = worker.status;
  }
  // A success was reported by the worker's success callback.
  if (status != base::kStatusOk) report::SendInstallReport(status);
  if (HWND window = worker.window()) ::PostMessageW(window, WM_QUIT, 0, 0);
  worker.RemoveWorkFolder();
  base::Log(L"silent install status " + std::to_wstring(status));
  return status;
}

// What the main window needs from beside it. The finishing step is not wired yet: after a
// success the window just closes.
ui::MainDlgHooks InteractiveHooks() {
  ui::MainDlgHooks hooks;
  hooks.release_self_protection = [](const std::wstring& install_dir) {
    return SelfProtectionAllowsUpgrade(install_dir);
  };
  hooks.restart_windows = [] { engine::RestartWindows(); };
  // The window's own finish: its restart prompt, else the product's main program.
  hooks.finish_install = [](HWND main_window) {
    engine::FinishRoad road;
    road.window = main_window;
    road.restart_now = [main_window] {
      return ui::AskForRestart(main_window, data::LangConfig()) == ui::RestartAnswer::kNow;
    };
    engine::FinishInstall(engine::GetInstallProc()->install_dir, road);
  };
  hooks.send_failure_report = &report::SendInstallReport;
  return hooks;
}

// The family of the font file GDI draws `font` with, once the machine's substitutes have
// chosen (the face name itself answers with the name that was asked for).
std::wstring DrawnFace(HFONT font) {
  base::UniqueMemoryDC dc(::CreateCompatibleDC(nullptr));
  if (!dc || !font) return L"?";
  base::ScopedSelectObject selected(dc.get(), font);
  const UINT size = ::GetOutlineTextMetricsW(dc.get(), 0, nullptr);
  if (size < sizeof(OUTLINETEXTMETRICW)) return L"?";
  std::vector<BYTE> buffer(size);
  auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
  if (!::GetOutlineTextMetricsW(dc.get(), size, metrics)) return L"?";
  const size_t offset = reinterpret_cast<size_t>(metrics->otmpFamilyName);
  if (offset == 0 || offset >= size) return L"?";
  return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + offset));
}

// The skin's fonts and the message boxes' captions follow the language, also when the
// user picks another one in the main window.
void ApplyLanguageToUi(const data::CLangConfig& lang) {
  toolkit::Skin().SetFontFace(lang.UiFontFace());
  ui::SetMessageCaptionsFromLanguage(lang);
  if (base::RunLogOpen())
    base::Log(L"language " + lang.current + L": texts in " + toolkit::Skin().font_face() +
              L", drawn with " + DrawnFace(toolkit::Skin().Font(0)));
}

// The fonts of the machine do not change while the installer runs: each face is looked up
// once, however often the language (and with it the skin's fonts) is chosen again.
void RememberInstalledFonts(data::LocaleProbe* locale) {
  if (!locale->font_installed) return;
  auto known = std::make_shared<std::map<std::wstring, bool>>();
  locale->font_installed = [ask = std::move(locale->font_installed),
                            known](const std::wstring& face) {
    auto found = known->find(face);
    if (found == known->end()) found = known->emplace(face, ask(face)).first;
    return found->second;
  };
}

int RunInteractiveRoad(const Session& session) {
  // The window's images are decoded through GDI+ while it lives.
  toolkit::ScopedGdiplus gdiplus;
  engine::Flags().show = true;
  data::CLangConfig& lang = data::LangConfig();
  RememberInstalledFonts(&lang.locale);
  ApplyLanguageToUi(lang);
  lang.on_language_changed = &ApplyLanguageToUi;
  // An address in a text opens in the user's browser, never with the installer's rights.
  toolkit::SetLinkOpener([](const std::wstring& url) { integrity::OpenInDefaultBrowser(url); });
  // The worker's thread unpacks the payload while the first screen is read.
  engine::CInstallProc* worker = engine::GetInstallProc();
  ui::CMainDlg window(worker, InteractiveHooks());
  return window.Run(session.show_command);
}

// The global worker's thread ends (after what it is doing) and its work folder goes.
void StopInteractiveWorker() {
  engine::CInstallProc* worker = engine::GetInstallProc();
  worker->StopThread(INFINITE);
  worker->RemoveWorkFolder();
}

void TearDown(Session* session) {
  trayipc::TraySession::Stop();
  trayipc::TraySession::Release();
  if (trayipc::TrayClient::Exists()) trayipc::TrayClient::Close();
  session->instance_mutex.reset();
  if (!engine::Flags().silent) StopInteractiveWorker();
  if (!session->staging_folder.empty()) ScheduleDeletionAtBoot(session->staging_folder);
  // The very last act: nothing of this run may still be needed.
  if (engine::Flags().restart_at_exit) engine::RestartWindows();
}

// Everything from the start-up to the tear-down; the road it took is left in `session`.
int RunToTheEnd(const wchar_t* command_line, Session* session) {
  WireInstallReports();
  const bool user_is_admin = ::IsUserAnAdmin() != FALSE;
  const std::wstring program_path = base::ModulePath();

  wchar_t temp_folder[MAX_PATH];
  DWORD temp_length = ::GetTempPathW(MAX_PATH, temp_folder);
  if (temp_length > 0 && temp_length < MAX_PATH) {
    if (!PrepareStagingFolder(temp_folder, session)) return base::kExitNoStagingFolder;
    base::Log(L"staging folder " + session->staging_folder);
    // Without it nothing counts as trusted; the installer goes on.
    integrity::BaseLibrary().EnsureLoaded(
        base::JoinPath(session->staging_folder, kBaseLibraryFileName));
    session->base_library_pin.reset();
    report::Product().Take();
    if (!data::LangConfig().Initialise(engine::FindConflictingProduct(), engine::BusyCheck()))
      return base::kExitNoLanguageTable;
    if (auto channel = ChannelFromFileName(base::FileNameOf(program_path)))
      data::LangConfig().channel = *channel;
    ApplyCommandLine(command_line, session);
  }

  // The library stays loaded for the skin's image decoding.
  if (!base::SystemLibrary(L"gdiplus.dll")) {
    if (!engine::Flags().silent) {
      ::MessageBoxW(nullptr, data::LangConfig().Text(L"ERROR_CNNOGDIPLUS").c_str(),
                    data::LangConfig().Text(L"title").c_str(), MB_OK);
    }
    return base::kExitNoGdiplus;
  }

  if (std::optional<int> restarted = RestartWithoutCompatibilityLayer(program_path, command_line)) {
    session->road = Road::kRestartedCopy;
    return *restarted;
  }
  if (system_info::IsMajorAbove5MinorAbove1()) RemoveDisplayNameCacheEntry(program_path);

  if (!TakeInstanceMutex(session)) return base::kExitAlreadyRunning;

  base::ScopedCoInitialize com;
  base::ScopedOleInitialize ole;

  if (ElevationRequired(user_is_admin, system_info::IsWindowsXpX64())) {
    session->instance_mutex.reset();
    if (!engine::Flags().silent) {
      SetElevationTexts(data::LangConfig().Text(L"UAC_TITLE"),
                        data::LangConfig().Text(L"UAC_ELEVATION_FAILED_MESSAGE"));
      RelaunchElevated(true);
    }
    return base::kExitNotElevated;
  }

  RemoveEarlierLeftovers(*session);
  ::DefWindowProcW(nullptr, 0, 0, 0);
  RegisterCommonControlClasses();
  trayipc::TraySession::Prepare();
  trayipc::TraySession::Start();
  engine::TrustOnlyTheProductTray();

  const bool silent = engine::Flags().silent;
  session->road = silent ? Road::kSilent : Road::kInteractive;
  int result = silent ? RunSilentRoad() : RunInteractiveRoad(*session);
  if (result == base::kExitSuccess) OpenReferralLink();
  TearDown(session);
  // Installed, with a file that waits for the next boot: what the deployment tool was
  // told to read as "restart required".
  if (silent && result == base::kStatusOk && engine::Flags().boot_replacement_pending &&
      session->restart_exit_code)
    result = *session->restart_exit_code;
  return result;
}

}  // namespace

int RunInstaller(HINSTANCE instance, const wchar_t* command_line, int show_command) {
  // Before anything of the start-up: asking for help changes nothing on the machine. With
  // a silent switch it is no install, and nobody would answer a box.
  const HelpRequest help = HelpRequested(command_line);
  if (help != HelpRequest::kNone) {
    const bool silent = help == HelpRequest::kHelpWithSilentRun;
    ShowHelp(HelpText(), !silent);
    return silent ? base::kExitHelpWithSilentRun : base::kExitSuccess;
  }
  StartRunLog(command_line);
  Session session;
  session.instance = instance;
  session.show_command = show_command;
  const int exit_code = RunToTheEnd(command_line, &session);
  const bool restart_owed = session.road == Road::kSilent && session.restart_exit_code &&
                            exit_code == *session.restart_exit_code;
  LogExitCode(exit_code, session.road, restart_owed);
  return exit_code;
}

}  // namespace app
