// Machine-bound signatures and the machine certificate, and the utility, configuration
// and base library entries the installer calls.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "base/files.h"
#include "base/registry.h"
#include "fixture_paths.h"
#include "integrity/file_trust.h"
#include "integrity/machine_certificate.h"
#include "integrity/public_dll_helper.h"
#include "integrity/signature_verifier.h"
#include "system/machine_id.h"

namespace {

using integrity_test::Fixture;
using integrity_test::FreshCopy;

// A certificate file of the maker's tool: "name=value" lines, SignData in hex.
std::map<std::wstring, std::wstring> ReadCertificateFile(const wchar_t* name) {
  std::map<std::wstring, std::wstring> values;
  std::ifstream in(Fixture(name).c_str());
  std::string line;
  while (std::getline(in, line)) {
    // The first equals sign splits the line, so "a=b=c" gives the value "b=c"; lines without one
    // are skipped. A file that cannot be opened yields an empty map, which Install catches by its
    // count of four.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    values[std::wstring(line.begin(), line.begin() + equals)] =
        std::wstring(line.begin() + equals + 1, line.end());
  }
  return values;
}

std::vector<unsigned char> FromHex(const std::wstring& hex) {
  std::vector<unsigned char> bytes;
  // Two digits make one byte, so "0aff" becomes 0x0a and 0xff. A single digit left at the end is
  // ignored, and a pair that does not start with a number makes std::stoi throw.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<unsigned char>(std::stoi(std::wstring(hex, i, 2), nullptr, 16)));
  return bytes;
}

class MachineBoundSignature : public ::testing::Test {
 protected:
  // The certificate lives in the machine's registry and would outlast the program, so it is
  // removed after each test, including one that stopped at a failed ASSERT.
  void TearDown() override { RemoveCertificate(); }

  // Must name the same 64-bit view that Install writes to, or a 32-bit build would look for the
  // key elsewhere. The result is ignored because the key may already be gone, as when a test
  // removes it before TearDown does.
  static void RemoveCertificate() {
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, integrity::kMachineCertificateRegistryKey,
                      KEY_WOW64_64KEY, 0);
  }

  // Writes the certificate of the file `name` into the registry, as a deployment would.
  static void Install(const wchar_t* name) {
    auto values = ReadCertificateFile(name);
    ASSERT_EQ(values.size(), 4u) << "no certificate " << Fixture(name).c_str()
                                 << " (the ctest step unit_integrity_machine_certificates makes it)";
    base::RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, integrity::kMachineCertificateRegistryKey,
                           KEY_ALL_ACCESS, base::RegView::k64), ERROR_SUCCESS);
    for (const wchar_t* text : {L"Operator", L"IssueDate", L"ExpirationDate"})
      ASSERT_EQ(key.WriteString(text, values[text]), ERROR_SUCCESS);
    const auto signature = FromHex(values[L"SignData"]);
    ASSERT_EQ(::RegSetValueExW(key.get(), L"SignData", 0, REG_BINARY, signature.data(),
                               static_cast<DWORD>(signature.size())),
              ERROR_SUCCESS);
  }

  static integrity::SignatureCheck Verify() {
    // Starting at -1 shows whether the call filled in both results. Its return value says that the
    // check ran, not that the signature counts: it is true even where the status is
    // kSignatureNone.
    int status = -1, signature_class = -1;
    EXPECT_TRUE(integrity::VerifyFileSignature(Fixture(L"certificate_machine_bound.dll"), &status,
                                               &signature_class));
    return {status, signature_class};
  }
};

// Only the status depends on the certificate; the class stays kClassMachineBound throughout, so a
// caller must not take the class as proof of validity. Each Install overwrites the values of the
// one before.
TEST_F(MachineBoundSignature, CountsOnlyWithThisComputersCertificate) {
  struct {
    const wchar_t* certificate;
    int status;
  } cases[] = {
      {L"this_machine.cert", integrity::kSignatureValid},
      {L"other_machine.cert", integrity::kSignatureNone},
      {L"this_machine_expired.cert", integrity::kSignatureNone},
  };
  for (const auto& c : cases) {
    Install(c.certificate);
    const integrity::SignatureCheck check = Verify();
    EXPECT_EQ(check.status, c.status) << c.certificate;
    EXPECT_EQ(check.signature_class, integrity::kClassMachineBound) << c.certificate;
  }
  // With no certificate in the registry the result is the same as with a foreign or expired one.
  RemoveCertificate();
  EXPECT_EQ(Verify().status, integrity::kSignatureNone);
}

TEST_F(MachineBoundSignature, EveryCertifiedValueIsBound) {
  Install(L"this_machine.cert");
  auto certificate = integrity::ReadMachineCertificate();
  ASSERT_TRUE(certificate.has_value());
  const std::string fingerprint = system_info::MachineFingerprint();
  EXPECT_TRUE(integrity::IsMachineCertificateValid(*certificate, fingerprint));
  EXPECT_FALSE(integrity::IsMachineCertificateValid(*certificate, fingerprint + "x"));
  // Each change is made on a new copy of the valid certificate, so every refusal has a single
  // cause.
  auto changed = *certificate;
  changed.operator_name += L"x";
  EXPECT_FALSE(integrity::IsMachineCertificateValid(changed, fingerprint));
  changed = *certificate;
  // The date lies far ahead, so the refusal cannot come from expiry: the value no longer matches
  // what was signed.
  changed.expiration_date = L"2999-01-01 00:00:00";
  EXPECT_FALSE(integrity::IsMachineCertificateValid(changed, fingerprint));
  changed = *certificate;
  // Flips the lowest bit of the last byte, the smallest possible change to the signature.
  changed.signature.back() ^= 1;
  EXPECT_FALSE(integrity::IsMachineCertificateValid(changed, fingerprint));
}

class LibraryEntries : public ::testing::Test {
 protected:
  std::wstring Copy(const wchar_t* fixture, const wchar_t* name) {
    return FreshCopy(folder, fixture, name);
  }
  testing_support::ScratchFolder folder;
};

TEST_F(LibraryEntries, BaseLibraryAnswersTheWindowsVersion) {
  integrity::TovrenBaseExportFuncs library;
  OSVERSIONINFOEXW info{};
  EXPECT_FALSE(library.GetWindowsVersion(&info));  // nothing loaded
  ASSERT_TRUE(library.EnsureLoaded(Copy(L"standin_base.dll", L"version_base.dll")));
  ASSERT_TRUE(library.GetWindowsVersion(&info));
  OSVERSIONINFOEXW expected{};
  // RtlGetVersion expects the size to be set before the call. It serves as the reference because,
  // unlike GetVersionEx, its answer does not depend on the program's manifest.
  expected.dwOSVersionInfoSize = sizeof(expected);
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  // ntdll.dll is present in every Windows process, so its handle can be asked for without loading
  // it.
  auto rtl = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  ASSERT_NE(rtl, nullptr);
  ASSERT_EQ(rtl(&expected), 0);
  EXPECT_EQ(info.dwMajorVersion, expected.dwMajorVersion);
  EXPECT_EQ(info.dwMinorVersion, expected.dwMinorVersion);
  EXPECT_EQ(info.dwBuildNumber, expected.dwBuildNumber);

  // A library whose table ends before entry 11 has no version query.
  integrity::TovrenBaseExportFuncs short_table;
  ASSERT_TRUE(short_table.EnsureLoaded(Copy(L"loads_full.dll", L"short_table.dll")));
  EXPECT_FALSE(short_table.GetWindowsVersion(&info));
}

// Three things have to hold for an open to succeed: a loaded library, a table that has the entry,
// and a target that exists. Each failing call here lacks one of them and returns false.
TEST_F(LibraryEntries, UtilityLibraryOpensThroughItsShellEntry) {
  integrity::TovrenUtilExportFuncs library;
  EXPECT_FALSE(library.ShellOpen(nullptr, L"open", L"cmd.exe", L"/c exit 0", nullptr, SW_HIDE));
  ASSERT_TRUE(library.EnsureLoaded(Copy(L"standin_util.dll", L"Tovrenutil.dll")));
  EXPECT_NE(library.GetFunction(integrity::TovrenUtilExportFuncs::kShellOpen), nullptr);
  EXPECT_TRUE(library.ShellOpen(nullptr, L"open", L"cmd.exe", L"/c exit 0", nullptr, SW_HIDE));
  EXPECT_FALSE(library.ShellOpen(nullptr, L"open", folder.With(L"no_such_file.exe"), nullptr,
                                 nullptr, SW_HIDE));

  // A library without the entry (its table ends before it) opens nothing.
  integrity::TovrenUtilExportFuncs without_entry;
  ASSERT_TRUE(without_entry.EnsureLoaded(Copy(L"loads_create_only.dll", L"util_no_table.dll")));
  EXPECT_FALSE(without_entry.ShellOpen(nullptr, L"open", L"cmd.exe", L"/c exit 0", nullptr,
                                       SW_HIDE));
}

TEST_F(LibraryEntries, ConfigurationLibraryLoadsWithAnEmptyTable) {
  integrity::TovrenConfExportFuncs library;
  ASSERT_TRUE(library.EnsureLoaded(Copy(L"standin_conf.dll", L"Tovrenconf.dll")));
  // Loading succeeds although no entry is filled, so a caller has to check every lookup for null.
  for (DWORD index : {0u, 3u, 10u, 11u, 255u}) EXPECT_EQ(library.GetFunction(index), nullptr);
  // An unsigned copy is refused like any other library.
  integrity::TovrenConfExportFuncs unsigned_library;
  EXPECT_FALSE(unsigned_library.EnsureLoaded(Copy(L"loads_unsigned.dll", L"conf_unsigned.dll")));
}

// `loaded` and `available` differ: the first tells whether a library is there, the second can be
// true after a failed attempt. The folder "empty" is never created, so that load must fail.
TEST_F(LibraryEntries, AProductFolderAttemptMakesTheBaseLibraryAvailable) {
  // The attempt counts whatever its outcome ...
  integrity::TovrenBaseExportFuncs attempted;
  EXPECT_FALSE(attempted.EnsureLoadedFromProductFolder(folder.With(L"empty")));
  EXPECT_FALSE(attempted.loaded());
  EXPECT_TRUE(attempted.available());

  // ... but only when it was the first: a failed start-up load stays unavailable.
  integrity::TovrenBaseExportFuncs failed_first;
  // This call uses up the one attempt, so the product-folder call after it changes nothing and the
  // trust check keeps answering no.
  EXPECT_FALSE(failed_first.EnsureLoaded(folder.With(L"no_such_library.dll")));
  EXPECT_FALSE(failed_first.EnsureLoadedFromProductFolder(folder.With(L"empty")));
  EXPECT_FALSE(failed_first.available());
  EXPECT_FALSE(integrity::IsTrustedFile(failed_first, Fixture(L"trusted_file.txt")));

  // The product folder's library (with a trailing backslash or without) is loaded.
  const std::wstring product = folder.With(L"product");
  ::CreateDirectoryW(product.c_str(), nullptr);
  ::CopyFileW(Fixture(L"standin_base.dll").c_str(), (product + L"\\Tovrenbase.dll").c_str(), FALSE);
  integrity::TovrenBaseExportFuncs from_product;
  EXPECT_TRUE(from_product.EnsureLoadedFromProductFolder(product + L"\\"));
  EXPECT_TRUE(from_product.available());
  // Being available is not enough for trust: the loaded library still tells the signed file from
  // the unsigned one.
  EXPECT_TRUE(integrity::IsTrustedFile(from_product, Fixture(L"certificate.dll")));
  EXPECT_FALSE(integrity::IsTrustedFile(from_product, Fixture(L"unsigned.dll")));
}

}  // namespace
