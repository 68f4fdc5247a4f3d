// The signer check through the base library's signature object, with the sample product's
// base library judging the fixtures.
#include "integrity/verify_files.h"

#include <gtest/gtest.h>

#include "fixture_paths.h"

namespace {

using integrity_test::Fixture;
using integrity_test::FreshCopy;

TEST(SignatureStatus, AnyOfTheNibbleTestsAccepts) {
  struct Case {
    unsigned long status;
    bool acceptable;
  };
  // Each hex digit is read as a signed four-bit number, so 8 to F are negative and fail: 0x90
  // holds -7 and 0xC000 holds -4. One passing digit is enough where the others are 0, and the
  // limits differ by place: the lowest passes at 2, while the third and fifth fail at 2 and pass
  // at 3. A 1 in the sixth digit does not pass.
  const Case cases[] = {
      {0x00000000, false}, {0x00000001, false}, {0x00000002, true},  {0x00000007, true},
      {0x00000008, false},  // -8: negative
      {0x0000000F, false}, {0x00000050, true},  {0x00000090, false}, {0x00000300, true},
      {0x00000200, false}, {0x00004000, true},  {0x0000C000, false}, {0x00030000, true},
      {0x00020000, false}, {0x00100000, false}, {0x00033333, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonLib::IsAcceptableSignatureStatus(c.status), c.acceptable)
        << std::hex << c.status;
  }
}

class VerifyFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new testing_support::ScratchFolder();
    library = new integrity::TovrenBaseExportFuncs();
    ASSERT_TRUE(library->Load(FreshCopy(*folder, L"standin_base.dll", L"verify_base.dll")));
  }
  static void TearDownTestSuite() {
    // The DLL must be out of use before its folder is removed, so the library is deleted first.
    delete library;
    delete folder;
  }
  static testing_support::ScratchFolder* folder;
  static integrity::TovrenBaseExportFuncs* library;
};

testing_support::ScratchFolder* VerifyFiles::folder = nullptr;
integrity::TovrenBaseExportFuncs* VerifyFiles::library = nullptr;

TEST_F(VerifyFiles, WithoutTheBaseLibraryNothingIsSigned) {
  // Load is never called on this object, so it stands for a machine without the base library.
  integrity::TovrenBaseExportFuncs absent;
  CommonLib::CVerifyFiles verify(absent);
  EXPECT_FALSE(verify.ready());
  EXPECT_FALSE(verify.IsSigned(Fixture(L"certificate.dll")));
  EXPECT_FALSE(
      integrity::VerifyPublisher(absent, Fixture(L"standin_base.dll"), integrity::kPublisherMaker));
  // Kind 7 accepts this very file when the library is loaded, so the refusal comes from the
  // missing library alone.
  EXPECT_FALSE(integrity::VerifyPublisher(absent, Fixture(L"certificate.dll"), 7));
}

TEST_F(VerifyFiles, SignedFilesAndTheirSignerByExactName) {
  CommonLib::CVerifyFiles verify(*library);
  ASSERT_TRUE(verify.ready());
  EXPECT_TRUE(verify.IsSigned(Fixture(L"certificate.dll")));
  EXPECT_FALSE(verify.IsSigned(Fixture(L"unsigned.dll")));
  EXPECT_FALSE(verify.IsSigned(Fixture(L"certificate_forged.dll")));
  EXPECT_TRUE(verify.IsSignedBy(Fixture(L"standin_base.dll"), L"Tovren Security Center"));
  // The same name in other letter cases is another signer.
  EXPECT_FALSE(
      verify.IsSignedBy(Fixture(L"certificate_other_signer.dll"), L"Tovren Security Center"));
  // A leading part of the signer's name is not enough; the whole name must match.
  EXPECT_FALSE(verify.IsSignedBy(Fixture(L"standin_base.dll"), L"Tovren Security"));
}

TEST_F(VerifyFiles, PublisherKindsAcceptTheirNamesAndUnknownKindsAnySignature) {
  struct Case {
    const wchar_t* fixture;
    int kind;
    bool accepted;
  };
  // The Google and Mozilla rows reuse the file that passes as the maker's, so they fail on the
  // name and not on the signature.
  const Case cases[] = {
      {L"standin_base.dll", integrity::kPublisherMaker, true},
      {L"standin_base.dll", integrity::kPublisherGoogle, false},
      {L"standin_base.dll", integrity::kPublisherMozilla, false},
      {L"certificate_other_signer.dll", integrity::kPublisherMaker, false},
      // Kinds without names fall back to the plain signature test.
      {L"certificate.dll", 7, true},
      {L"certificate.dll", 0, true},
      {L"unsigned.dll", 7, false},
      {L"certificate_damaged.dll", 7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(integrity::VerifyPublisher(*library, Fixture(c.fixture), c.kind), c.accepted)
        << c.kind;
  }
}

}  // namespace
