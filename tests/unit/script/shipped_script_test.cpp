// The installer's own script (FILE/503) run against a stand-in product folder, in a
// prefix of the tests' own, since it writes the product's machine-wide values.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/registry.h"
#include "data/ini_table.h"
#include "script/shell.h"
#include "support/scratch_key.h"
#include "support/waiting.h"
#include "system/firewall.h"
#include "test_support.h"

namespace {

using script_test::ReadDword;
using script_test::ReadSz;
using script_test::RunningCopy;

// The second half of FILE/503: each call below passes it with the type name FILE to pick the
// script.
constexpr int kShipped = 503;
// The tray section's values are expected under this key, in the 32-bit view.
const wchar_t kTray[] = L"SOFTWARE\\TovrenBrightwall\\traytpi\\DirozOdavCache";
// This key lies outside the two product keys that SetUp guards, so a test that touches it needs a
// scratch key of its own.
const wchar_t kAppPaths[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\NvSafeMain.exe";

// Gives each test a product folder with its safemon subfolder, and scratch keys over both registry
// trees the script writes. Outside the private prefix nothing is set up.
class ShippedScript : public testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp at once, so neither the keys nor the folders are made, and
    // gtest then leaves out the test body as well.
    if (!script_test::InPrivatePrefix()) GTEST_SKIP() << script_test::kPrivatePrefixOnly;
    for (const wchar_t* key : {L"SOFTWARE\\TovrenBrightwall", L"SOFTWARE\\TovrenSafe"})
      product_keys_.push_back(std::make_unique<testing_support::ScratchKey>(HKEY_LOCAL_MACHINE, key));
    // CreateDirectoryW makes one level at a time, so the product folder has to come before
    // safemon.
    product_ = folder_.With(L"Tovren Brightwall");
    ::CreateDirectoryW(product_.c_str(), nullptr);
    ::CreateDirectoryW((product_ + L"\\safemon").c_str(), nullptr);
  }
  // The product's own keys, which the script writes: this prefix is the tests' own.
  std::vector<std::unique_ptr<testing_support::ScratchKey>> product_keys_;
  testing_support::ScratchFolder folder_;
  std::wstring product_;
};

TEST_F(ShippedScript, MainSectionsEndTheProductAndWriteItsValues) {
  // The tray copy runs from safemon and the others from the product folder itself, matching the
  // relative paths the script works with.
  RunningCopy tray(product_ + L"\\safemon", L"NvSafeTray.exe");
  RunningCopy main(product_, L"NvSafeMain.exe");
  RunningCopy update(product_, L"moduleupdate.exe");
  RunningCopy watchdog(product_, L"NvWatchdog.exe");
  RunningCopy bystander(product_, L"NvService.exe");
  ASSERT_TRUE(tray.started() && main.started() && update.started() && watchdog.started() &&
              bystander.started());
  // The key is created before the run so that finding it afterwards means something: a script that
  // ran its example section would have removed it.
  const testing_support::ScratchKey app_paths_key(HKEY_LOCAL_MACHINE, kAppPaths);
  ASSERT_TRUE(app_paths_key.Create(base::RegView::k32).valid());

  script::CShell shell(product_);
  bool ran = false;
  {
    // The script runs on a second thread so that this one can look at the programs while the run
    // is still under way.
    testing_support::CallOnThread run([&] { ran = shell.RunScript(L"FILE", kShipped); });
    // The updater is waited for before the watchdog's line runs.
    ASSERT_TRUE(update.EndsWithin(testing_support::kEventBoundMs));
    // A wait of 0 ms only polls. At the moment the updater is seen to have ended, the watchdog
    // must still be running, which shows the order of the two lines.
    EXPECT_FALSE(watchdog.EndsWithin(0)) << "the watchdog was ended without the wait";
    ASSERT_TRUE(run.WaitFinished());
  }
  ASSERT_TRUE(ran);

  // The run has returned by now, but each process still gets up to five seconds to finish ending.
  for (auto* copy : {&tray, &main, &update, &watchdog}) EXPECT_TRUE(copy->EndsWithin(5000));
  EXPECT_FALSE(bystander.EndsWithin(200)) << "not named by the script";
  // ReadDword gives an empty optional for a missing value, so comparing with 0u proves that a zero
  // was written and not merely that nothing is there.
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kTray, L"DelayLoad", KEY_WOW64_32KEY), 0u);
  EXPECT_EQ(ReadSz(HKEY_LOCAL_MACHINE, kTray, L"ImagePath", KEY_WOW64_32KEY), L"safemon\\DirozOdavCache.tpi");
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kTray, L"StartType", KEY_WOW64_32KEY), 1u);
  BOOL wow64 = FALSE;
  ::IsWow64Process(::GetCurrentProcess(), &wow64);
  // Only a 32-bit process on 64-bit Windows is sure to have a separate 64-bit view here. On 32-bit
  // Windows both flags reach the same key, and the check would fail.
  if (wow64) {
    EXPECT_FALSE(script_test::KeyExists(HKEY_LOCAL_MACHINE, kTray, KEY_WOW64_64KEY));
  }
  EXPECT_TRUE(script_test::KeyExists(HKEY_LOCAL_MACHINE, kAppPaths, KEY_WOW64_32KEY))
      << "the example section never runs";
  // This tests the optional itself, so even a stored 0 would fail: the main sections must not
  // write EnableBD at all.
  EXPECT_FALSE(ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TovrenBrightwall\\DeepScan", L"EnableBD",
                         KEY_WOW64_32KEY));
  EXPECT_EQ(shell.process().size(), 9u);
  EXPECT_TRUE(shell.service().empty());
  EXPECT_TRUE(shell.reg2().empty());
  EXPECT_TRUE(shell.file().empty());
}

TEST_F(ShippedScript, CustomModes) {
  EXPECT_TRUE(data::SectionExists(L"FILE", kShipped, L"CustomMode_EnableBD_Audit"));
  EXPECT_TRUE(data::SectionExists(L"FILE", kShipped, L"CustomMode_EnableBD_AutoDownload"));
  // The same section name in lower case is not found, so section names are matched with their
  // letter case.
  EXPECT_FALSE(data::SectionExists(L"FILE", kShipped, L"custommode_enablebd_audit"));
  script::CShell shell(product_);
  // A custom mode section is run by its full name. It writes under both product trees, which is
  // why SetUp guards TovrenSafe too.
  ASSERT_TRUE(shell.RunRegistrySection(L"FILE", kShipped, L"CustomMode_EnableBD_Audit"));
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TovrenBrightwall\\ActiveProtection", L"CustomFlags",
                      KEY_WOW64_32KEY), 0x20233F07u);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TovrenBrightwall\\DeepScan", L"EnableBD", KEY_WOW64_32KEY), 1u);
  const std::pair<const wchar_t*, DWORD> filemon[] = {
      {L"AVEnable", 1}, {L"AVEngine", 2}, {L"AVReadProtectEnable", 1}, {L"AVWriteProtectEnable", 1}, {L"Level", 3}};
  for (const auto& v : filemon)
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TovrenSafe\\filemon", v.first, KEY_WOW64_32KEY), v.second);
  // The second mode runs over the first one's values, so EnableBD has to go from 1 to 4.
  ASSERT_TRUE(shell.RunRegistrySection(L"FILE", kShipped, L"CustomMode_EnableBD_AutoDownload"));
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TovrenBrightwall\\DeepScan", L"EnableBD", KEY_WOW64_32KEY), 4u);
  EXPECT_FALSE(shell.RunRegistrySection(L"FILE", kShipped, L"*example*"));
}

TEST_F(ShippedScript, FirewallLetsTheTrayThrough) {
  script::CShell shell(product_);
  ASSERT_TRUE(shell.RunFirewall(L"FILE", kShipped));
  ASSERT_EQ(shell.firewall().size(), 1u);
  // The entry is kept under the program's name without its extension and holds the action, the
  // path relative to the product folder and the display name, parted by bars.
  EXPECT_EQ(shell.firewall().at(L"NvSafeTray"), L"add|safemon\\NvSafeTray.exe|Tovren Brightwall");
  // Adding what is already an enabled exception reports success again.
  EXPECT_TRUE(system_info::AddFirewallApplication(product_ + L"\\safemon\\NvSafeTray.exe", L"Tovren Brightwall"));
}

}  // namespace
