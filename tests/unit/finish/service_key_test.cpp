// The service key made usable again, on a scratch service key of the test's own.
#include "engine/active_defense.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/registry.h"

namespace {

constexpr wchar_t kScratchService[] = L"BwFinishTestService";
// Lies among the real services, so the tests need the right to write to HKEY_LOCAL_MACHINE.
const std::wstring kKeyPath = std::wstring(L"SYSTEM\\CurrentControlSet\\Services\\") + kScratchService;
constexpr wchar_t kExecutable[] = L"C:\\Product\\safemon\\NvActiveDefense.exe";

// The values the key starts with and those it must hold afterwards. An empty optional before the
// call means that the value is not written; one after it means that the value must be absent.
struct KeyCase {
  const char* name;
  std::optional<DWORD> delete_flag;
  std::optional<DWORD> start;
  std::optional<std::wstring> image_path;
  // What the key holds afterwards.
  bool delete_flag_after;
  std::optional<DWORD> start_after;
  std::optional<std::wstring> image_path_after;
};

class ServiceKey : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override { Remove(); }
  void TearDown() override { Remove(); }
  // Cleans up leftovers of an interrupted run when called from SetUp. A missing key just makes the
  // call fail, which is ignored.
  static void Remove() { ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKeyPath.c_str()); }
  // Creates the key or opens the existing one, so the test uses it both to plant the values and to
  // read them back.
  static base::RegKey Key() {
    base::RegKey key;
    key.Create(HKEY_LOCAL_MACHINE, kKeyPath, KEY_ALL_ACCESS, base::RegView::kDefault);
    return key;
  }
};

TEST_P(ServiceKey, IsBroughtBackForTheExecutable) {
  const KeyCase& c = GetParam();
  {
    // Closed at the end of this block, so PrepareServiceKey does its work with no handle of the
    // test open on the key.
    base::RegKey key = Key();
    ASSERT_TRUE(key.valid());
    if (c.delete_flag) key.WriteDword(L"DeleteFlag", *c.delete_flag);
    if (c.start) key.WriteDword(L"Start", *c.start);
    if (c.image_path) key.WriteString(L"ImagePath", *c.image_path, REG_EXPAND_SZ);
  }
  EXPECT_TRUE(engine::PrepareServiceKey(kScratchService, kExecutable));
  base::RegKey key = Key();
  EXPECT_EQ(key.HasValue(L"DeleteFlag"), c.delete_flag_after);
  EXPECT_EQ(key.ReadDword(L"Start"), c.start_after);
  EXPECT_EQ(key.ReadString(L"ImagePath"), c.image_path_after);
}

// The image path is expected in quotes, which keep a path with spaces from being split when the
// service is started.
const std::wstring kQuoted = std::wstring(L"\"") + kExecutable + L"\"";

// Start changes only together with a removed DeleteFlag: 4 (disabled) becomes 2 (automatic), while
// 3 (manual) on an unmarked key stays. An existing ImagePath is pointed at the executable either
// way. Values that were missing, Start or ImagePath, are not created.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceKey,
    ::testing::Values(
        KeyCase{"MarkedForDeletion", 1, 4, L"C:\\Old\\NvActiveDefense.exe", false, 2, kQuoted},
        KeyCase{"MarkedForDeletionWithoutStartValue", 1, std::nullopt, std::nullopt, false,
                std::nullopt, std::nullopt},
        KeyCase{"NotMarkedKeepsItsStartType", std::nullopt, 3, L"C:\\Old\\x.exe", false, 3,
                kQuoted},
        KeyCase{"WithoutImagePathGetsNone", std::nullopt, 2, std::nullopt, false, 2,
                std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(ServiceKeyAbsent, IsNotCreated) {
  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKeyPath.c_str());
  EXPECT_FALSE(engine::PrepareServiceKey(kScratchService, kExecutable));
  base::RegKey key;
  EXPECT_NE(key.Open(HKEY_LOCAL_MACHINE, kKeyPath, KEY_QUERY_VALUE, base::RegView::kDefault),
            ERROR_SUCCESS);
}

TEST(ActiveDefensePresence, FollowsThePresenceMutex) {
  // A real active defense in the same session would hold the mutex and make the later checks
  // meaningless, so the test stops here.
  ASSERT_FALSE(engine::ActiveDefensePresent()) << "an active defense runs in the test prefix";
  base::UniqueKernelHandle held(::CreateMutexW(nullptr, TRUE, engine::kActiveDefensePresenceMutex));
  ASSERT_TRUE(held.valid());
  EXPECT_TRUE(engine::ActiveDefensePresent());
  // Closing the last handle destroys the named mutex, so presence follows its existence and needs
  // no explicit release.
  held.reset();
  EXPECT_FALSE(engine::ActiveDefensePresent());
}

}  // namespace
