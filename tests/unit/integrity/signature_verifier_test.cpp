#include "integrity/signature_verifier.h"

#include <gtest/gtest.h>

#include "base/scoped_handle.h"
#include "fixture_paths.h"

namespace {

using integrity_test::Fixture;

struct VerifierCase {
  const wchar_t* file;
  bool readable;
  int status;
  int signature_class;
};

class SignatureVerifier : public ::testing::TestWithParam<VerifierCase> {};

TEST_P(SignatureVerifier, GivesTheCarriersStatusAndClass) {
  const VerifierCase& c = GetParam();
  int status = -1, signature_class = -1;
  ASSERT_EQ(integrity::VerifyFileSignature(Fixture(c.file), &status, &signature_class), c.readable);
  if (!c.readable) return;
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(signature_class, c.signature_class);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SignatureVerifier,
    ::testing::Values(
        // The fixtures keep room for a legacy signature: an unfilled one does not match.
        VerifierCase{L"unsigned.dll", true, 1, 3},
        VerifierCase{L"certificate.dll", true, 3, 1},
        VerifierCase{L"certificate_code3.dll", true, 3, 2},
        // Machine-bound signatures need a machine certificate this computer does not have.
        VerifierCase{L"certificate_machine_bound.dll", true, 0, 0},
        VerifierCase{L"certificate_expired.dll", true, 2, 1},
        VerifierCase{L"certificate_expires_later.dll", true, 3, 1},
        VerifierCase{L"certificate_damaged.dll", true, 1, 1},
        VerifierCase{L"certificate_table_too_long.dll", true, 1, 0},
        VerifierCase{L"certificate_table_too_short.dll", true, 1, 0},
        // The directory entry is outside every digest: a table put in over the entry point
        // (the rest of the file still the signed bytes), or one with bytes after it, is no
        // signature at all.
        VerifierCase{L"certificate_table_over_entry.dll", true, 0, 0},
        VerifierCase{L"certificate_table_not_last.dll", true, 0, 0},
        // A 64-bit image keeps its directories further into the optional header.
        VerifierCase{L"pe32plus.dll", true, 3, 1},
        VerifierCase{L"pe32plus_damaged.dll", true, 1, 1},
        VerifierCase{L"marker.dll", true, 3, 4},
        VerifierCase{L"marker_damaged.dll", true, 1, 4},
        // The marker block is looked at first and decides, whatever else is there.
        VerifierCase{L"marker_damaged_over_certificate.dll", true, 1, 4},
        VerifierCase{L"legacy.dll", true, 3, 3},
        VerifierCase{L"legacy_damaged.dll", true, 1, 3},
        VerifierCase{L"not_pe.dll", false, 0, 0},
        VerifierCase{L"truncated.dll", false, 0, 0},
        VerifierCase{L"no_such_file.dll", false, 0, 0}));

TEST(SignatureVerifierRule, AFileWithoutAnyCarrierIsUnsigned) {
  int status = -1, signature_class = -1;
  ASSERT_TRUE(integrity::VerifyFileSignature(base::ModulePath(), &status, &signature_class));
  EXPECT_EQ(status, 0);
}

TEST(SignatureVerifierRule, LoadingNeedsAValidOrExpiredSignatureOfAClassOtherThanLegacy) {
  struct {
    int status, signature_class;
    bool allowed;
  } cases[] = {{3, 1, true}, {2, 2, true}, {3, 4, true}, {3, 3, false},
               {1, 1, false}, {0, 1, false}, {2, 3, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(integrity::AllowsLoading({c.status, c.signature_class}), c.allowed)
        << c.status << "/" << c.signature_class;
  }
}

TEST(SignatureVerifierRule, AFileOpenForWritingElsewhereCannotBeChecked) {
  // The verifier's own handle allows read sharing only.
  base::UniqueFileHandle writer(::CreateFileW(Fixture(L"certificate.dll").c_str(), GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer);
  int status = -1, signature_class = -1;
  EXPECT_FALSE(integrity::VerifyFileSignature(Fixture(L"certificate.dll"), &status,
                                              &signature_class));
}

}  // namespace
