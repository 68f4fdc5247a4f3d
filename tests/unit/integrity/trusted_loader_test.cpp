#include "integrity/trusted_loader.h"

#include <gtest/gtest.h>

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
