/*
 * Checks how a library wrapper loads a DLL, hands out its function table and object factory, and
 * decides whether a file is trusted. The tests load fresh copies of fixtures that differ in what
 * they export, then read the wrapper's lookups or ask Windows whether the copy is still loaded.
 * Load is tried directly, while EnsureLoaded keeps its first outcome, good or bad. The trust check
 * is answered by the table's entry or, without one, by the library's signature object.
 */
#include "integrity/public_dll_helper.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "fixture_paths.h"
#include "integrity/file_trust.h"

namespace {

using integrity_test::Fixture;
using integrity_test::FreshCopy;

class LibraryWrapper : public ::testing::Test {
 protected:
  std::wstring Copy(const wchar_t* fixture) {
    // The counter gives each copy its own path (lib1.dll, lib2.dll), so GetModuleHandleW on that
    // path speaks for this copy alone.
    return FreshCopy(folder, fixture, L"lib" + std::to_wstring(++count) + L".dll");
  }
  testing_support::ScratchFolder folder;
  int count = 0;
};

TEST_F(LibraryWrapper, TakesTheTableAndTheObjectFactory) {
  integrity::TovrenBaseExportFuncs library;
  EXPECT_EQ(library.GetFunction(10), nullptr);
  ASSERT_TRUE(library.Load(Copy(L"loads_full.dll")));
  EXPECT_NE(library.GetFunction(10), nullptr);
  // The library lowered the table size to 11.
  EXPECT_EQ(library.GetFunction(11), nullptr);
  // An index far past the end must give null like 11 does, not a read beyond the table.
  EXPECT_EQ(library.GetFunction(300), nullptr);
  EXPECT_NE(library.create_object(), nullptr);
}

TEST_F(LibraryWrapper, ALibraryWithOnlyTheObjectFactoryLoadsWithoutATable) {
  integrity::TovrenBaseExportFuncs library;
  ASSERT_TRUE(library.Load(Copy(L"loads_create_only.dll")));
  EXPECT_EQ(library.GetFunction(10), nullptr);
  EXPECT_NE(library.create_object(), nullptr);
}

TEST_F(LibraryWrapper, UnloadsLibrariesThatFailOrExportNeither) {
  for (const wchar_t* fixture : {L"loads_init_fails.dll", L"loads_neither.dll"}) {
    const std::wstring path = Copy(fixture);
    integrity::TovrenBaseExportFuncs library;
    EXPECT_FALSE(library.Load(path)) << fixture;
    // GetModuleHandleW adds no reference, so null means that the failed load left nothing mapped.
    EXPECT_EQ(::GetModuleHandleW(path.c_str()), nullptr) << fixture;
    EXPECT_EQ(library.GetFunction(10), nullptr) << fixture;
  }
}

TEST_F(LibraryWrapper, RefusesAnUnsignedLibrary) {
  const std::wstring path = Copy(L"loads_unsigned.dll");
  integrity::TovrenBaseExportFuncs library;
  EXPECT_FALSE(library.Load(path));
  EXPECT_EQ(::GetModuleHandleW(path.c_str()), nullptr);
}

TEST_F(LibraryWrapper, LoadsAtMostOnceFromAnyThread) {
  integrity::TovrenBaseExportFuncs library;
  const std::wstring first = Copy(L"loads_full.dll");
  std::vector<std::thread> threads;
  // Holds char because the threads write neighbouring elements at once; std::vector<bool> packs
  // its elements into shared bytes, and such writes would race.
  std::vector<char> results(8);
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = library.EnsureLoaded(first); });
  for (std::thread& thread : threads) thread.join();
  for (char result : results) EXPECT_TRUE(result);
  // A later call with another library keeps the first outcome and loads nothing.
  const std::wstring second = Copy(L"loads_create_only.dll");
  // True is the remembered result of the first load, not a sign that `second` was loaded.
  EXPECT_TRUE(library.EnsureLoaded(second));
  EXPECT_EQ(::GetModuleHandleW(second.c_str()), nullptr);

  integrity::TovrenBaseExportFuncs failed;
  EXPECT_FALSE(failed.EnsureLoaded(Copy(L"loads_unsigned.dll")));
  // A failure sticks as well: this library would load in a new wrapper.
  EXPECT_FALSE(failed.EnsureLoaded(Copy(L"loads_full.dll")));
}

// --- whether a file may be started or loaded ------------------------------------------------

TEST_F(LibraryWrapper, WithoutABaseLibraryNothingIsTrusted) {
  integrity::TovrenBaseExportFuncs absent;
  EXPECT_FALSE(integrity::IsTrustedFile(absent, Fixture(L"trusted_file.txt")));
  EXPECT_FALSE(integrity::IsTrustedFile(absent, Fixture(L"certificate.dll")));
  // The process-wide library was never loaded in this program.
  EXPECT_FALSE(integrity::IsTrustedFile(Fixture(L"certificate.dll")));
}

TEST_F(LibraryWrapper, TheTablesTrustCheckDecides) {
  integrity::TovrenBaseExportFuncs library;
  ASSERT_TRUE(library.EnsureLoaded(Copy(L"loads_full.dll")));
  EXPECT_TRUE(integrity::IsTrustedFile(library, Fixture(L"trusted_file.txt")));
  EXPECT_FALSE(integrity::IsTrustedFile(library, Fixture(L"other_file.txt")));
  int kind = 0;
  EXPECT_TRUE(library.CheckFileTrust(Fixture(L"trusted_file.txt"), &kind));
  EXPECT_EQ(kind, 1);
}

// Without entry 10 the signature object answers; the sample product's object trusts the
// maker's certificate and nothing else.
TEST_F(LibraryWrapper, WithoutATrustEntryTheSignatureObjectDecides) {
  integrity::TovrenBaseExportFuncs library;
  ASSERT_TRUE(library.EnsureLoaded(Copy(L"loads_create_only.dll")));
  int kind = 0;
  EXPECT_TRUE(library.CheckFileTrust(Fixture(L"certificate.dll"), &kind));
  EXPECT_EQ(kind, 1);
  EXPECT_FALSE(library.CheckFileTrust(Fixture(L"unsigned.dll"), &kind));
  // A refusal sets `kind` to -1, replacing the 1 left by the accepted file.
  EXPECT_EQ(kind, -1);
  EXPECT_FALSE(library.CheckFileTrust(Fixture(L"no_such_file.dll"), &kind));
  EXPECT_FALSE(integrity::IsTrustedFile(library, Fixture(L"trusted_file.txt")));
}

}  // namespace
