// Which component modules the set-up calls, with which arguments, in which order, on each
// kind of system; the modules are a recording fake.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/registry.h"
#include "engine/component_setup.h"
#include "system/component_registry.h"

namespace {

// RecordingModules cuts this prefix off by length, so module paths handed to it have to start with
// this folder.
constexpr wchar_t kFolder[] = L"C:\\Program Files\\Tovren\\Brightwall";

// Every call as "<module path relative to the folder> <export>[ <argument>]", and every
// progress position as "@<position>", in one list.
class RecordingModules : public engine::IComponentModules {
 public:
  // Public because the progress callback of the test appends to it too; one shared list is what
  // makes the order of calls and positions comparable.
  std::vector<std::wstring> events;
  // An empty optional stands for a module that could not be called, which is not the same as a
  // module that answered 0.
  std::map<std::string, std::optional<int>> answers;  // by export; default 1

  std::optional<int> Call(const std::wstring& module, const char* name,
                          std::optional<DWORD> argument) override {
    // The folder has 34 characters, so 35 are dropped with the backslash and "deepscan\bapi.dll"
    // remains.
    std::wstring line = module.substr(wcslen(kFolder) + 1) + L" ";
    // Widens byte by byte, which is right for plain ASCII export names.
    line += std::wstring(name, name + strlen(name));
    // Tests for presence, not for a nonzero value, so an argument of 0 is recorded as in "Install
    // 0".
    if (argument) line += L" " + std::to_wstring(*argument);
    events.push_back(line);
    auto answer = answers.find(name);
    return answer == answers.end() ? std::optional<int>(1) : answer->second;
  }
};

// The registry values the set-up writes are the product's own; they are removed around
// each test.
class ComponentSetup : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  // The set-up writes these keys itself, even when the modules are faked.
  static void Clean() {
    for (const wchar_t* key : {system_info::kFilterDriverServiceKey, system_info::kSoftwareManagerKey,
                               system_info::kBrowserMonitorKey, system_info::kSandboxKey})
      ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, 0);
  }
};

// Gives the three flags in the order kernel, 64-bit, sandbox, so that a table row stays on one
// line.
engine::ComponentPlatform Platform(bool kernel, bool x64, bool sandbox) {
  engine::ComponentPlatform platform;
  platform.kernel_supported = kernel;
  platform.windows_64bit = x64;
  platform.component_platform = sandbox;
  return platform;
}

TEST_F(ComponentSetup, CallsTheModulesInTheSequenceOrderBetweenItsPositions) {
  // Six steps are each followed by a position, from 74 to 84 in twos. A skipped step still reports
  // its position, so progress moves on: on Vista x64 the positions 76 to 84 follow each other with
  // no call between them.
  const struct {
    const char* system;
    engine::ComponentPlatform platform;
    std::vector<std::wstring> expected;
  } cases[] = {
      {"32-bit Windows 7",
       Platform(true, false, true),
       {L"filemon\\TovrenAvFlt.dll Install 0", L"@74", L"deepscan\\bapi.dll SetupInstall", L"@76",
        L"deepscan\\nvutmload.dll SetupInstall", L"@78", L"ipc\\DrvUtility.dll InstallDrivers 5",
        L"@80", L"ipc\\DrvUtility.dll InstallDrivers 6", L"@82", L"ipc\\sbmon.dll InstallEx32",
        L"@84"}},
      {"64-bit Windows 7: no second engine, the 64-bit sandbox entry",
       Platform(true, true, true),
       {L"filemon\\TovrenAvFlt.dll Install 0", L"@74", L"deepscan\\bapi.dll SetupInstall", L"@76",
        L"@78", L"ipc\\DrvUtility.dll InstallDrivers 5", L"@80",
        L"ipc\\DrvUtility.dll InstallDrivers 6", L"@82", L"ipc\\sbmon.dll InstallEx64", L"@84"}},
      {"Vista x64: no kernel-side module, no sandbox",
       Platform(false, true, false),
       {L"@74", L"deepscan\\bapi.dll SetupInstall", L"@76", L"@78", L"@80", L"@82", L"@84"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    RecordingModules modules;
    engine::RunComponentSetup(kFolder, c.platform, modules, [&](int position) {
      modules.events.push_back(L"@" + std::to_wstring(position));
    });
    // Comparing the whole list also catches a call too many or a position out of place.
    EXPECT_EQ(modules.events, c.expected);
  }
}

TEST_F(ComponentSetup, WritesTheComponentsRegistryValues) {
  base::RegKey service;
  ASSERT_EQ(service.Create(HKEY_LOCAL_MACHINE, system_info::kFilterDriverServiceKey,
                             KEY_SET_VALUE | KEY_QUERY_VALUE), ERROR_SUCCESS);
  service.WriteDword(L"Start", 4);
  service.WriteDword(L"DeleteFlag", 1);

  RecordingModules modules;
  engine::RunComponentSetup(kFolder, Platform(false, true, true), modules, [](int) {});

  // Also where the filter driver's module is not called, its service becomes startable.
  EXPECT_EQ(service.ReadDword(L"Start"), 3u);
  EXPECT_FALSE(service.HasValue(L"DeleteFlag"));
  base::RegKey softmgr, monitor, sandbox;
  ASSERT_EQ(softmgr.Open(HKEY_LOCAL_MACHINE, system_info::kSoftwareManagerKey, KEY_QUERY_VALUE), ERROR_SUCCESS);
  EXPECT_EQ(softmgr.ReadString(L"ImagePath"), std::wstring(kFolder) + L"\\SoftMgr\\TovrenSoftMgrS.dll");
  ASSERT_EQ(monitor.Open(HKEY_LOCAL_MACHINE, system_info::kBrowserMonitorKey, KEY_QUERY_VALUE), ERROR_SUCCESS);
  EXPECT_EQ(monitor.ReadString(L"ImagePath"), L"safemon\\Tovrenbsmon.tpi");
  EXPECT_EQ(monitor.ReadDword(L"StartType"), 1u);
  ASSERT_EQ(sandbox.Open(HKEY_LOCAL_MACHINE, system_info::kSandboxKey, KEY_QUERY_VALUE), ERROR_SUCCESS);
  EXPECT_EQ(sandbox.ReadDword(L"SB_State"), 1u);
  EXPECT_EQ(sandbox.ReadDword(L"SB_Entry_Known"), 0u);
  EXPECT_EQ(sandbox.ReadDword(L"SB_RightMenu"), 1u);
}

TEST_F(ComponentSetup, HelpersReportWhatTheModulesAnswered) {
  // 32-bit with kernel support: neither the second engine nor the drivers are skipped here, so a
  // false below comes from the module.
  const engine::ComponentPlatform x86 = Platform(true, false, true);
  RecordingModules refused;
  // No answer at all counts as failure for each of the three helpers.
  refused.answers = {{"SetupInstall", std::nullopt}, {"InstallDrivers", std::nullopt}};
  EXPECT_FALSE(engine::SetupDeepScanModule(kFolder, refused));
  EXPECT_FALSE(engine::SetupSecondEngineModule(kFolder, x86, refused));
  EXPECT_FALSE(engine::InstallDriverSet(kFolder, 5, x86, refused));

  RecordingModules answered_zero;
  // An answer of 0 separates the helpers: the deep scan ignores the value, while the second engine
  // and the drivers take 0 as failure.
  answered_zero.answers = {{"SetupInstall", 0}, {"InstallDrivers", 0}};
  EXPECT_TRUE(engine::SetupDeepScanModule(kFolder, answered_zero));  // called is enough
  EXPECT_FALSE(engine::SetupSecondEngineModule(kFolder, x86, answered_zero));
  EXPECT_FALSE(engine::InstallDriverSet(kFolder, 6, x86, answered_zero));

  // Skipped steps count as done.
  EXPECT_TRUE(engine::SetupSecondEngineModule(kFolder, Platform(true, true, true), answered_zero));
  // These modules would answer 0 and give false if they were called, so true shows that the step
  // was skipped.
  EXPECT_TRUE(engine::InstallDriverSet(kFolder, 5, Platform(false, false, true), answered_zero));
}

TEST_F(ComponentSetup, AFolderTooLongForAModuleCallsNothing) {
  RecordingModules modules;
  // 253 characters; with "\deepscan\bapi.dll" the path would have 271, more than MAX_PATH.
  const std::wstring long_folder = L"C:\\" + std::wstring(250, L'f');
  EXPECT_FALSE(engine::SetupDeepScanModule(long_folder, modules));
  EXPECT_FALSE(engine::SetupSandboxMonitor(long_folder, Platform(true, false, true), modules));
  // The length is checked before the call, so no module sees a shortened path.
  EXPECT_TRUE(modules.events.empty());
}

}  // namespace
