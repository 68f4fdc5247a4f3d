// The installation sequence of the worker, in its fixed order. Step results are not
// checked, except that every payload file must be deployed: only `status` decides the
// outcome, and nothing is rolled back.
#include <shlobj.h>

#include "base/files.h"
#include "base/run_log.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "data/resource_ids.h"
#include "engine/active_defense.h"
#include "engine/close_product.h"
#include "engine/component_setup.h"
#include "engine/context_menu.h"
#include "engine/deploy_file.h"
#include "engine/install_proc.h"
#include "engine/install_report_hooks.h"
#include "engine/move_into_place.h"
#include "engine/pending_renames.h"
#include "engine/product_config.h"
#include "engine/product_settings.h"
#include "engine/run_flags.h"
#include "engine/shortcuts.h"
#include "engine/step_log.h"
#include "engine/unpacked_file.h"
#include "engine/update_manifest.h"
#include "engine/upgrade_files.h"
#include "integrity/trusted_loader.h"
#include "script/shell.h"
#include "system/file_version.h"
#include "system/firefox_extension.h"
#include "system/process_control.h"
#include "system/process_wait.h"
#include "trayipc/tray_requests.h"

namespace engine {
namespace {

constexpr wchar_t kActiveDefenseProcess[] = L"NvActiveDefense.exe";

bool ActiveDefenseRuns() {
  return system_info::WorkerProcessTable().Find(kActiveDefenseProcess, nullptr);
}

// Waits up to 1 s for the active-defense program to run; true once it does.
bool WaitForActiveDefenseProgram() {
  return system_info::WaitUntilRunning(system_info::WorkerProcessTable(), kActiveDefenseProcess,
                                       1000);
}

// Waits up to about 30 s for the active-defense service to hold its presence mutex.
void WaitForActiveDefenseService() {
  constexpr DWORD kBoundMs = 30000;
  if (!WaitForActiveDefense(kBoundMs))
    base::LogBoundReached(L"the active defense before the main program starts",
                          std::to_wstring(kBoundMs) + L" ms");
}

}  // namespace

void CInstallProc::OnInstallSucceeded() {
  // The component's own last step; its library stays loaded as it may keep working.
  const std::wstring hook = base::JoinPath(install_dir(), L"safemon\\DavEdevu.dll");
  if (base::IsFile(hook)) {
    if (HMODULE module = integrity::TrustedLoadLibrary(hook)) {
      using InstallFn = void(WINAPI*)();
      if (auto install = reinterpret_cast<InstallFn>(
              reinterpret_cast<void*>(::GetProcAddress(module, "Install"))))
        install();
    }
  }
  if (ReportHooks().send_install_report) ReportHooks().send_install_report(base::kStatusOk);
  if (engine::Flags().show) WaitForActiveDefenseService();
}

void CInstallProc::DeployUnpackedFile(size_t index, const std::wstring& unpacked, bool move) {
  const std::wstring& name = files[index];
  const std::wstring source = base::JoinPath(unpacked, name);
  const std::wstring target = base::JoinPath(install_dir(), name);
  if (!base::PathExists(source)) {
    status = base::kStatusPayloadFileMissing;
    // DeployFile still runs, as for every entry: it makes the target's folder and finds
    // the source missing.
    DeployFile(source, target);
    return;
  }
  // The work folder may have been reached since the extraction: only the bytes the
  // archive packed are deployed, and nobody changes them until they are in place.
  const std::optional<uint32_t> crc =
      index < file_crcs.size() ? file_crcs[index] : std::nullopt;
  move = move && !base::EqualsNoCase(name, kUpgradeToolSource);
  base::UniqueFileHandle held = HoldUnpackedFile(source, crc, move);
  if (held && move) {
    if (MoveHeldFileIntoPlace(held.get(), source, target)) return;
    // Copies read the file by its name, which a handle that could move it refuses: it
    // goes before the file is held (and checked) anew.
    held.reset();
    held = HoldUnpackedFile(source, crc, false);
  }
  if (!held) {
    base::LogFailure(L"unpacked file not deployed as the archive packed it: " + name,
                     ::GetLastError());
    status = base::kStatusExtraction;
    return;
  }
  // A file that is neither in place nor waiting for the next boot leaves the product
  // incomplete; the other files are still deployed.
  if (!DeployFile(source, target)) status = base::kStatusPayloadFileNotPlaced;
}

bool CInstallProc::RunSequence() {
  data::CLangConfig& config = data::LangConfig();

  // Nothing was unpacked (or there is no work folder): the machine is left as it was,
  // the running product included. The main window still sees the end of the file phase
  // and of the sequence.
  if (status != base::kStatusOk) {
    Progress(70);
    if (notify_window_) Progress(100);
    return false;
  }

  StepLog step(&status);
  step.Next(L"product configuration");
  WriteProductConfig();

  step.Next(L"install script");
  script::CShell shell(install_dir());
  shell.close_running_product = [] { CloseRunningProduct(); };
  shell.stop_tray_service = [] { trayipc::StopTrayService(); };
  shell.RunScript(L"FILE", BW_RES_INSTALL_SCRIPT);

  // An older copy of the web-shield extension in the user's Firefox profile goes; the
  // registration below points Firefox at the install folder's copy.
  const std::wstring profile_extension = system_info::FirefoxProfileExtensionFolder();
  if (base::IsDirectory(profile_extension)) shell.DeleteTree(profile_extension, true);

  if (config.installed) ClearPendingRenames(install_dir());

  step.Next(L"deploy files");
  const std::wstring unpacked = work_dir + L"temp_files";
  const size_t count = files.size();
  // On a new installation the files are new to the install folder and can be moved
  // there; an upgrade replaces older copies, which needs the careful copy.
  const bool move = !config.installed;
  for (size_t i = 0; i < count; ++i) {
    DeployUnpackedFile(i, unpacked, move);
    if (notify_window_) Progress(static_cast<int>(i * 70 / count));
  }
  CopyUpgradeTool(work_dir);
  Progress(70);

  if (status == base::kStatusOk) {
    step.Next(L"register product");
    RegisterProductSettings();
    CopyMonitorConfig(install_dir(), config.current);
    Progress(72);

    // The final report carries the values of the product just registered.
    if (ReportHooks().refresh_product_info) ReportHooks().refresh_product_info();
    config.RewriteThemeFonts();
    step.Next(L"components");
    RunComponentSetup(install_dir(), CurrentComponentPlatform(), TrustedComponentModules(),
                      [this](int position) { Progress(position); });

    step.Next(L"shortcuts, uninstall entry and context menu");
    RegisterShortcutsAndUninstall(
        system_info::FormatFileVersion(base::JoinPath(install_dir(), L"NvVer.dll")));
    Progress(86);
    RegisterContextMenu();
    Progress(88);
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, 0, nullptr, nullptr);
    step.Next(L"update manifest");
    WriteUpdateManifest(install_dir());
    Progress(90);
    step.Next(L"active defense");
    RestartActiveDefense(install_dir());
    Progress(95);

    // Once the active defense runs there is nothing left to wait for.
    int position = 95;
    constexpr int kRunTests = 5;
    for (int attempt = 0; attempt < kRunTests && !ActiveDefenseRuns(); ++attempt) {
      if (WaitForActiveDefenseProgram()) break;
      Progress(++position);
    }
    if (!ActiveDefenseRuns())
      base::LogBoundReached(L"the active defense's process after its step",
                            std::to_wstring(kRunTests) + L" tests 1000 ms apart");
  }

  step.Next(L"firewall");
  shell.RunFirewall(L"FILE", BW_RES_INSTALL_SCRIPT);
  if (status == base::kStatusOk) {
    step.Next(L"success callback");
    OnInstallSucceeded();
  }
  step.End();
  if (notify_window_) Progress(100);
  return status == base::kStatusOk;
}

}  // namespace engine
