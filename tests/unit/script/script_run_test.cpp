#include <gtest/gtest.h>

#include <shlobj.h>

#include "base/registry.h"
#include "data/ini_table.h"
#include "script/process_ops.h"
#include "script/shell.h"
#include "support/scratch_key.h"
#include "test_support.h"

namespace {

using script_test::ReadDword;
using script_test::ReadSz;
using script_test::RunningCopy;
using testing_support::ScratchFolder;

constexpr int kGrammar = 601;
constexpr int kNoProcess = 602;
// No resource may be added under this number, because the tests use it to see how a missing script
// is handled.
constexpr int kMissing = 699;
const std::wstring kGrammarKey = L"Software\\BwScriptGrammar";
const std::wstring kNoProcessKey = L"Software\\BwScriptNoProcess";
const wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

std::wstring CommonAppData() {
  wchar_t path[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_APPDATA, FALSE);
  return path;
}

class ScriptRun : public testing::Test {
 protected:
  // The keys the test scripts write.
  const testing_support::ScratchKey grammar_key_{HKEY_LOCAL_MACHINE, kGrammarKey};
  const testing_support::ScratchKey no_process_key_{HKEY_LOCAL_MACHINE, kNoProcessKey};

  // Empty when the value is absent, which the tests use to show that a line did not run.
  static std::optional<std::wstring> Grammar(const wchar_t* name) {
    return ReadSz(HKEY_LOCAL_MACHINE, kGrammarKey, name, KEY_WOW64_32KEY);
  }
};

TEST_F(ScriptRun, GrammarAndDispatch) {
  ScratchFolder folder;
  // Each copy stands for one way of writing a process line, named in the messages below; a and c
  // must end while b and d must survive.
  RunningCopy a(folder.path(), L"bwgrammar_a.exe");
  RunningCopy b(folder.path(), L"bwgrammar_b.exe");
  RunningCopy c(folder.path(), L"bwgrammar_c.exe");
  RunningCopy d(folder.path(), L"bwgrammar_d.exe");
  ASSERT_TRUE(a.started() && b.started() && c.started() && d.started());
  const std::wstring doomed = CommonAppData() + L"\\BwScriptGrammar";
  ::CreateDirectoryW(doomed.c_str(), nullptr);
  script_test::WriteText(doomed + L"\\f.txt", "x");

  script::CShell shell(folder.path());
  int closes = 0;
  bool a_alive_when_closing = false;
  // The callback looks for the first program while it is being called, so the later check proves
  // the order and not just that the call took place.
  shell.close_running_product = [&] {
    ++closes;
    std::vector<DWORD> ids;
    a_alive_when_closing = script::FindAllProcesses(L"bwgrammar_a.exe", &ids);
  };
  ASSERT_TRUE(shell.RunScript(L"FILE", kGrammar));

  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(a_alive_when_closing) << "the product is closed before the process lines run";
  EXPECT_TRUE(a.EndsWithin(5000)) << "trailing bar";
  EXPECT_FALSE(b.EndsWithin(200)) << "blank after the bar";
  EXPECT_TRUE(c.EndsWithin(5000)) << "blanks before the bar";
  EXPECT_FALSE(d.EndsWithin(200)) << "one field";

  // The lines run in text order of their names, not in numeric order: cmd10 sorts before cmd2, so
  // cmd2 writes the value last.
  EXPECT_EQ(Grammar(L"order"), L"cmd2") << "cmd1, cmd10, cmd2";
  EXPECT_EQ(Grammar(L"pair"), L"key10") << "key1 before key10";
  EXPECT_EQ(Grammar(L"trailing"), L"x");
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kGrammarKey, L"blanks", KEY_WOW64_32KEY), 7u);
  EXPECT_FALSE(Grammar(L"leading"));
  EXPECT_EQ(Grammar(L"mixedcase"), L"y");
  EXPECT_EQ(Grammar(L"lastfield"), L" z");
  EXPECT_FALSE(Grammar(L"wrongsection")) << "[Reg] is not [reg]";
  EXPECT_EQ(Grammar(L"reg2"), L"ran");
  EXPECT_FALSE(Grammar(L"custom")) << "custom sections run only when named";
  EXPECT_FALSE(script_test::Exists(doomed));

  // All four process lines are kept, although two of them ended nothing: the maps hold what was
  // read, whatever its effect.
  EXPECT_EQ(shell.process().size(), 4u);
  EXPECT_TRUE(shell.service().empty());
  EXPECT_EQ(shell.reg().size(), 11u);
  EXPECT_EQ(shell.file().size(), 1u);
  EXPECT_TRUE(shell.firewall().empty()) << "the firewall section waits for RunFirewall";
}

TEST_F(ScriptRun, ScriptWithoutProcessSectionRunsTheRest) {
  const std::wstring file = CommonAppData() + L"\\BwScriptNoProcess.txt";
  script_test::WriteText(file, "x");
  script::CShell shell(L"C:\\BwNoProcess");
  ASSERT_TRUE(shell.RunScript(L"FILE", kNoProcess));
  EXPECT_TRUE(shell.process().empty());
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kNoProcessKey, L"reg", KEY_WOW64_32KEY), 1u);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kNoProcessKey, L"reg2", KEY_WOW64_32KEY), 2u);
  EXPECT_FALSE(script_test::Exists(file));
}

// The resource is looked for before the product is closed, so a missing script leaves the running
// product alone.
TEST_F(ScriptRun, MissingResourceRunsNothing) {
  script::CShell shell(L"C:\\BwMissing");
  int closes = 0;
  shell.close_running_product = [&] { ++closes; };
  EXPECT_FALSE(shell.RunScript(L"FILE", kMissing));
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(shell.RunFirewall(L"FILE", kMissing));
  EXPECT_FALSE(shell.RunRegistrySection(L"FILE", kMissing, L"reg"));
}

// Section names are matched with case, so custommode_test is not found. The return value tells
// whether the section exists: one without lines still gives true, an absent one false.
TEST_F(ScriptRun, CustomModeSections) {
  script::CShell shell(L"C:\\BwCustom");
  EXPECT_FALSE(shell.RunRegistrySection(L"FILE", kGrammar, L"CustomMode_Nothing"));
  EXPECT_FALSE(shell.RunRegistrySection(L"FILE", kGrammar, L"custommode_test"));
  EXPECT_FALSE(Grammar(L"custom"));
  EXPECT_TRUE(shell.RunRegistrySection(L"FILE", kGrammar, L"CustomMode_Empty"));
  EXPECT_TRUE(shell.RunRegistrySection(L"FILE", kGrammar, L"CustomMode_Test"));
  EXPECT_EQ(Grammar(L"custom"), L"yes");
  EXPECT_TRUE(data::SectionExists(L"FILE", kGrammar, L"CustomMode_Test"));
  EXPECT_FALSE(data::SectionExists(L"FILE", kGrammar, L"CustomMode_test"));
}

TEST_F(ScriptRun, FirewallSectionIsCopiedAndRun) {
  script::CShell shell(L"C:\\BwFirewall");
  ASSERT_TRUE(shell.RunFirewall(L"FILE", kGrammar));
  ASSERT_EQ(shell.firewall().size(), 2u);
  EXPECT_EQ(shell.firewall().at(L"fw1"), L"add|safemon\\BwTray.exe|Brightwall Test");
  // A script without a firewall section is no failure, unlike a missing resource: the call returns
  // true and the map stays empty.
  script::CShell without(L"C:\\BwFirewall");
  EXPECT_TRUE(without.RunFirewall(L"FILE", kNoProcess));
  EXPECT_TRUE(without.firewall().empty());
}

TEST(UninstallValue, NameAndRemovalOfThePendingUninstall) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* value;
  };
  const Case cases[] = {
      {L"C:\\Program Files (x86)\\Tovren\\Brightwall", L"Tovrensafeuninst_23dfb6e6adab1adcb484c5e4f3e41530"},
      {L"D:\\x", L"Tovrensafeuninst_bc724cc7909c67e52f0f32858408f4ca"},
  };
  for (const auto& c : cases) EXPECT_EQ(script::CShell(c.folder).uninstall_value(), c.value);

  script::CShell shell(cases[1].folder);
  base::RegKey run_once;
  ASSERT_EQ(run_once.Create(HKEY_LOCAL_MACHINE, kRunOnce, KEY_ALL_ACCESS, base::RegView::k32), ERROR_SUCCESS);
  run_once.WriteString(shell.uninstall_value(), L"uninst.exe");
  run_once.WriteString(L"BwOtherRunOnce", L"other.exe");
  EXPECT_FALSE(shell.RunScript(L"FILE", kMissing));
  EXPECT_FALSE(run_once.HasValue(shell.uninstall_value()));
  EXPECT_TRUE(run_once.HasValue(L"BwOtherRunOnce"));
  run_once.DeleteValue(L"BwOtherRunOnce");
}

TEST(InstallDir, KeptToTwoHundredFiftyNineCharacters) {
  script::CShell shell(std::wstring(300, L'a'));
  // 259 is MAX_PATH less one for the terminator, so the 300 characters given lose their last 41.
  EXPECT_EQ(shell.install_dir().size(), 259u);
}

}  // namespace
