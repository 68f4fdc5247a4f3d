// The sample product's base library judges files by the maker's signature itself: its trust
// entry and its signature object agree with the installer's verifier.
#include <gtest/gtest.h>

#include "base/com_ptr.h"
#include "fixture_paths.h"
#include "integrity/public_dll_helper.h"

namespace {

using integrity_test::Fixture;
using integrity_test::FreshCopy;

// One expectation serves four answers: `trusted` gives the trust entry's result and kind, the
// signed flag, and whether the status nibble is 3.
struct FileCase {
  const wchar_t* fixture;
  bool trusted;
};

const FileCase kCases[] = {
    {L"certificate.dll", true},
    {L"certificate_expires_later.dll", true},
    {L"marker.dll", true},
    {L"standin_base.dll", true},
    {L"unsigned.dll", false},
    {L"certificate_forged.dll", false},
    {L"certificate_damaged.dll", false},
    {L"marker_damaged.dll", false},
    {L"certificate_table_too_long.dll", false},
    {L"certificate_table_over_entry.dll", false},
    {L"certificate_table_not_last.dll", false},
    {L"legacy.dll", false},
    {L"not_pe.dll", false},
    {L"no_such_file.dll", false},
};

class SampleBaseLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new testing_support::ScratchFolder();
    library = new integrity::TovrenBaseExportFuncs();
    ASSERT_TRUE(library->Load(FreshCopy(*folder, L"standin_base.dll", L"judging_base.dll")));
  }
  static void TearDownTestSuite() {
    // The library goes before the folder that holds its DLL, because Windows does not delete a DLL
    // file that is still loaded.
    delete library;
    delete folder;
  }

  // The signature object's answers for `path`: whether it is signed, status 1, the signer.
  static void AskObject(const std::wstring& path, DWORD* is_signed, DWORD* status,
                        std::wstring* signer) {
    base::ComPtr<integrity::ISignatureObject> object;
    ASSERT_GE(library->create_object()(&integrity::kIidSignatureObject, object.put_void()), 0);
    *is_signed = 0;
    *status = 0;
    signer->clear();
    if (FAILED(object->Open(path.c_str(), 1))) return;
    object->IsSigned(is_signed);
    object->GetStatus(1, status);
    base::ComPtr<integrity::ISignerInfo> info;
    if (SUCCEEDED(object->GetSigner(info.put())) && info) {
      wchar_t name[260] = {};
      info->GetText(3, name, 260);
      *signer = name;
    }
    object->Close();
  }

  static testing_support::ScratchFolder* folder;
  static integrity::TovrenBaseExportFuncs* library;
};

testing_support::ScratchFolder* SampleBaseLibrary::folder = nullptr;
integrity::TovrenBaseExportFuncs* SampleBaseLibrary::library = nullptr;

TEST_F(SampleBaseLibrary, TrustsExactlyTheFilesWithAValidMakersSignature) {
  for (const FileCase& file : kCases) {
    SCOPED_TRACE(testing::Message()
                 << std::string(file.fixture, file.fixture + wcslen(file.fixture)));
    // Starts at 0, which is neither expected value, so a call that leaves `kind` alone fails the
    // check.
    int kind = 0;
    EXPECT_EQ(library->CheckFileTrust(Fixture(file.fixture), &kind), file.trusted);
    EXPECT_EQ(kind, file.trusted ? 1 : -1);
    DWORD is_signed = 0, status = 0;
    std::wstring signer;
    AskObject(Fixture(file.fixture), &is_signed, &status, &signer);
    EXPECT_EQ(is_signed, file.trusted ? 1u : 0u);
    // Only the lowest four bits count: 0x13 would pass as 3, since the higher bits are masked off.
    EXPECT_EQ((status & 0xF) == 3, file.trusted);
  }
}

TEST_F(SampleBaseLibrary, NamesTheSignerThatTheSignatureCarries) {
  DWORD is_signed = 0, status = 0;
  std::wstring signer;
  AskObject(Fixture(L"standin_base.dll"), &is_signed, &status, &signer);
  EXPECT_EQ(signer, L"Tovren Security Center");
  // This signer differs from the one above only in letter case, so the object must return the name
  // as written, not folded.
  AskObject(Fixture(L"certificate_other_signer.dll"), &is_signed, &status, &signer);
  EXPECT_EQ(signer, L"Tovren security center");
  // A forged signature names nobody, whatever its entry claims.
  AskObject(Fixture(L"certificate_forged.dll"), &is_signed, &status, &signer);
  // AskObject clears the string first, so an empty name is this file's answer and not a leftover
  // from the call before.
  EXPECT_EQ(signer, L"");
}

}  // namespace
