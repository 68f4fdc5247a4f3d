#include "integrity/trusted_loader.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "fixture_paths.h"
#include "integrity/self_protection_vouch.h"

namespace {

using integrity_test::FreshCopy;

class TrustedLoader : public ::testing::Test {
 protected:
  testing_support::ScratchFolder folder;
};

TEST_F(TrustedLoader, LoadsSignedModulesAndRefusesOthers) {
  struct {
    const wchar_t* fixture;
    bool loads;
  } cases[] = {
      {L"loads_full.dll", true},
      {L"certificate_expired.dll", true},
      {L"marker.dll", true},
      {L"loads_unsigned.dll", false},
      {L"certificate_damaged.dll", false},
      // A valid signature, but of the legacy kind.
      {L"loads_legacy_only.dll", false},
      {L"certificate_machine_bound.dll", false},
      {L"not_pe.dll", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::wstring path = FreshCopy(folder, c.fixture, L"case" + std::to_wstring(++n) + L".dll");
    base::UniqueModule module(integrity::TrustedLoadLibrary(path));
    EXPECT_EQ(static_cast<bool>(module), c.loads) << c.fixture;
    if (!c.loads) {
      EXPECT_EQ(::GetModuleHandleW(path.c_str()), nullptr) << c.fixture;
    }
  }
}

TEST_F(TrustedLoader, AcceptsAModuleAlreadyLoadedWithoutChecking) {
  const std::wstring path = FreshCopy(folder, L"loads_unsigned.dll", L"loaded_before.dll");
  base::UniqueModule plain(::LoadLibraryW(path.c_str()));
  ASSERT_TRUE(plain);
  base::UniqueModule trusted(integrity::TrustedLoadLibrary(path));
  EXPECT_EQ(trusted.get(), plain.get());
  // It took a reference of its own: the module stays when the first one goes.
  plain.reset();
  EXPECT_NE(::GetModuleHandleW(path.c_str()), nullptr);
}

// The build puts a symbolic link to the fixture folder beside it; Wine shows it as a
// reparse point, as Windows shows a junction.
TEST_F(TrustedLoader, RefusesAModuleWhosePathPassesThroughALink) {
  const std::wstring program_folder = base::FolderOf(base::ModulePath());
  const std::wstring through_link =
      base::JoinPath(program_folder, L"integrity_link\\loads_via_link.dll");
  ASSERT_TRUE(base::IsFile(through_link));
  EXPECT_FALSE(base::PathFreeOfReparsePoints(through_link));
  EXPECT_EQ(integrity::TrustedLoadLibrary(through_link), nullptr);
  EXPECT_EQ(::GetModuleHandleW(through_link.c_str()), nullptr);
  // The same signed file by its own path loads.
  const std::wstring direct = integrity_test::Fixture(L"loads_via_link.dll");
  EXPECT_TRUE(base::PathFreeOfReparsePoints(direct));
  base::UniqueModule module(integrity::TrustedLoadLibrary(direct));
  EXPECT_TRUE(module);
}

TEST_F(TrustedLoader, RefusesMissingFilesAndEmptyPaths) {
  EXPECT_EQ(integrity::TrustedLoadLibrary(folder.With(L"absent.dll")), nullptr);
  EXPECT_EQ(integrity::TrustedLoadLibrary(L""), nullptr);
}

TEST(SelfProtectionVouch, NoDriverVouchesForNobody) {
  EXPECT_FALSE(integrity::IsVouchedBySelfProtection(::GetCurrentProcessId()));
  EXPECT_FALSE(integrity::IsVouchedBySelfProtection(::GetCurrentProcessId(),
                                                    L"\\\\.\\NoSuchDevice"));
}

}  // namespace
