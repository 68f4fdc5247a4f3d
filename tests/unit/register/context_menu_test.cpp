#include "engine/context_menu.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/registry.h"
#include "base/strings.h"
#include "data/lang_config.h"
#include "register/lang_fixture.h"
#include "support/scratch_key.h"

namespace {

const wchar_t kDir[] = L"C:\\Program Files (x86)\\Tovren\\Brightwall";
const wchar_t kHandler[] = L"Directory\\shellex\\ContextMenuHandlers\\ScanTovren";

std::wstring ClassKey() { return std::wstring(L"CLSID\\") + engine::kContextMenuClsid; }

// The keys the registration writes, removed before and after each test.
struct MenuKeys {
  const testing_support::ScratchKey handler{HKEY_CLASSES_ROOT, kHandler};
  const testing_support::ScratchKey server_class{HKEY_CLASSES_ROOT, ClassKey()};
  const testing_support::ScratchKey product{HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall"};
};

// The registration as a server's self-registration leaves it, in one registry view.
void PlantRegistration(bool handler, const std::wstring& server, base::RegView view) {
  base::RegKey key;
  if (handler) key.Create(HKEY_CLASSES_ROOT, kHandler, KEY_WRITE, view);
  base::RegKey inproc;
  // Only the existence of the handler key is planted, while the class key also gets a server path.
  // Either part can thus be missing on its own, as in ClassWithoutHandlerKey.
  inproc.Create(HKEY_CLASSES_ROOT, ClassKey() + L"\\InprocServer32", KEY_WRITE, view);
  // The empty name addresses the key's default value, which is where COM looks for the path of the
  // server DLL.
  inproc.WriteString(L"", server);
}

struct MenuCase {
  const char* name;
  bool handler_key;
  // When this is null nothing is planted, so handler_key has no effect then.
  const wchar_t* registered;  // null: no class key
  base::RegView view;
  // True when the engine is expected to call back with the new server.
  bool registers;
};

const wchar_t kThisServer[] = L"C:\\Program Files (x86)\\Tovren\\Brightwall\\MenuEx64.dll";

// The unit prefix is 64-bit Windows: the 64-bit server registers itself in the 64-bit view.
const MenuCase kCases[] = {
    {"NothingRegistered", false, nullptr, base::RegView::k64, true},
    {"SameServerAnyCase", true, L"c:\\PROGRAM FILES (X86)\\tovren\\brightwall\\menuex64.dll",
     base::RegView::k64, false},
    {"OtherServer", true, L"C:\\Old\\MenuEx64.dll", base::RegView::k64, true},
    {"ClassWithoutHandlerKey", false, kThisServer, base::RegView::k64, true},
    // What only the installer's own 32-bit view holds is not what the 64-bit shell loads.
    {"SameServerOnlyIn32BitView", true, kThisServer, base::RegView::k32, true},
};

class ContextMenuTest : public testing::TestWithParam<MenuCase> {
 protected:
  const MenuKeys keys_;
};

TEST_P(ContextMenuTest, RegistersUnlessThisServerIsRegistered) {
  const MenuCase& c = GetParam();
  if (c.registered) PlantRegistration(c.handler_key, c.registered, c.view);
  register_test::LangFixture lang(kDir, L"en", false);
  // A list and not a flag, so that a second call or a wrong path fails the comparison too.
  std::vector<std::wstring> servers;
  // Nothing is really registered here. Returning true stands for a successful registration, and
  // the engine's own result is expected to be true even when it has no reason to call.
  EXPECT_TRUE(engine::RegisterContextMenu([&](const std::wstring& server) {
    servers.push_back(server);
    return true;
  }));
  // The 64-bit handler is the one to register.
  const std::vector<std::wstring> expected =
      c.registers ? std::vector<std::wstring>{std::wstring(kDir) + L"\\MenuEx64.dll"}
                  : std::vector<std::wstring>{};
  EXPECT_EQ(servers, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContextMenuTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MenuCase>& info) {
                           return std::string(info.param.name);
                         });

class MenuScanTest : public testing::Test {
 protected:
  const MenuKeys keys_;
};

std::optional<DWORD> MenuScan() {
  base::RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall\\UserProfile", KEY_READ,
               base::RegView::k32) != ERROR_SUCCESS)
    return std::nullopt;
  return key.ReadDword(L"MenuScan");
}

TEST_F(MenuScanTest, FreshInstallSwitchesMenuScanOnUpgradeKeepsIt) {
  auto ok = [](const std::wstring&) { return true; };
  {
    // The inner scopes matter: each LangFixture resets the shared configuration when it ends, so
    // the first must be gone before the second is set up.
    register_test::LangFixture lang(kDir, L"en", false);
    engine::RegisterContextMenu(ok);
    EXPECT_EQ(MenuScan(), std::optional<DWORD>(1));
  }
  {
    base::RegKey key;
    key.Create(HKEY_LOCAL_MACHINE, L"software\\TovrenBrightwall\\UserProfile", KEY_WRITE,
               base::RegView::k32);
    // The fresh install has left a 1, so a 0 is planted: if the upgrade wrote its default again,
    // the value would turn back to 1.
    key.WriteDword(L"MenuScan", 0);
    register_test::LangFixture lang(kDir, L"en", true);
    engine::RegisterContextMenu(ok);
    EXPECT_EQ(MenuScan(), std::optional<DWORD>(0));
  }
}

}  // namespace
