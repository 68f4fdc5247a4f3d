// The start checks taken at initialisation, against planted Uninstall entries and a
// clean-up tool mutex held by the test.
#include "engine/conflict_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "base/scoped_handle.h"
#include "lang_test_support.h"
#include "support/scratch_key.h"

namespace {

// One planted Uninstall entry. `uninstall` may hold {file} for the scratch uninstaller.
struct Entry {
  // Used three ways: as the subkey name under Uninstall, as the folder of the uninstaller and as
  // the name looked up in `trusted`.
  const wchar_t* product;
  const wchar_t* uninstall;  // null: no UninstallString value
  const wchar_t* edition;    // null: no Edition value
};

struct ConflictCase {
  const char* name;
  std::vector<Entry> entries;
  std::set<std::wstring> trusted;  // products whose uninstaller passes the trust check
  int kind;
  int code;
  const wchar_t* key;
};

class ConflictingProduct : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every trust question is answered yes here, so an entry that was on the machine already shows
    // up before the test plants its own.
    ASSERT_EQ(engine::FindConflictingProduct([](const std::wstring&) { return true; }).kind, 0)
        << "the unit-test machine starts without conflicting products";
  }

  // Plants the entries; each product's uninstaller is its own file, so that trust can be
  // granted per product.
  void Plant(const std::vector<Entry>& entries) {
    for (const Entry& entry : entries) {
      const std::wstring product = entry.product;
      keys.push_back(std::make_unique<testing_support::ScratchKey>(
          HKEY_LOCAL_MACHINE, lang_test::kUninstallKey + product));
      base::RegKey key = keys.back()->Create();
      ASSERT_TRUE(key.valid());
      const std::wstring file = folder.WriteFile(product + L"\\uninst.exe", "MZ");
      uninstallers[file] = product;
      if (entry.uninstall) {
        std::wstring text = entry.uninstall;
        const size_t slot = text.find(L"{file}");
        if (slot != std::wstring::npos) text.replace(slot, 6, file);
        ASSERT_EQ(key.WriteString(L"UninstallString", text), ERROR_SUCCESS);
      }
      if (entry.edition) {
        ASSERT_EQ(key.WriteString(L"Edition", entry.edition), ERROR_SUCCESS);
      }
    }
  }

  data::CheckResult Check(const std::set<std::wstring>& trusted) {
    // The path handed over must equal a planted one exactly; an unknown path, for instance one
    // with quotes left on it, is untrusted.
    return engine::FindConflictingProduct([&](const std::wstring& path) {
      auto product = uninstallers.find(path);
      return product != uninstallers.end() && trusted.count(product->second) > 0;
    });
  }

  testing_support::ScratchFolder folder;
  std::vector<std::unique_ptr<testing_support::ScratchKey>> keys;
  std::map<std::wstring, std::wstring> uninstallers;  // file -> product
};

TEST_F(ConflictingProduct, FirstHitInCheckOrderDecides) {
  // The rows with two products fix the order: Corvane (504) wins over the trusted antivirus (502),
  // and the Essential edition (507) over trusted Internet Security (505). The Chinese edition and
  // the antivirus do not compete but combine, kinds 1 and 2 giving kind 3. Quotes go only from the
  // two ends of the value, so a quoted path followed by /S keeps a quote inside and names no file.
  const ConflictCase cases[] = {
      {"nothing installed", {}, {}, 0, 0, L""},
      {"Corvane Antivirus needs no trust",
       {{L"Corvane Antivirus", L"{file}", nullptr}},
       {},
       4,
       504,
       L"ERROR_CNCORVANEEXIST"},
      {"quotes at both ends are removed",
       {{L"Corvane Bright", L"\"\"{file}\"", nullptr}},
       {},
       4,
       504,
       L"ERROR_CNCORVANEEXIST"},
      {"quoted path with arguments names no file",
       {{L"Corvane Bright", L"\"{file}\" /S", nullptr}},
       {},
       0,
       0,
       L""},
      {"uninstaller file missing",
       {{L"Corvane Antivirus", L"C:\\nowhere\\uninst.exe", nullptr}},
       {},
       0,
       0,
       L""},
      {"Professional edition is this product",
       {{L"TovrenBrightwall", nullptr, L"professional"}},
       {},
       0,
       0,
       L""},
      {"Essential edition",
       {{L"TovrenBrightwall", nullptr, L"Essential"}},
       {},
       8,
       507,
       L"ERROR_CNTovrenBRIGHTWALLESSENTIAL"},
      {"empty edition is another edition",
       {{L"TovrenBrightwall", nullptr, L""}},
       {},
       8,
       507,
       L"ERROR_CNTovrenBRIGHTWALLESSENTIAL"},
      {"Internet Security untrusted",
       {{L"Tovren Internet Security", L"{file}", nullptr}},
       {},
       0,
       0,
       L""},
      {"Internet Security 2013 trusted",
       {{L"Tovren Internet Security 2013", L"{file}", nullptr}},
       {L"Tovren Internet Security 2013"},
       5,
       505,
       L"ERROR_CNINTERNETEXIST"},
      {"vazuvod trusted",
       {{L"vazuvod", L"{file}", nullptr}},
       {L"vazuvod"},
       7,
       506,
       L"ERROR_CNTovrenVAZUVOD"},
      {"game-account safe trusted",
       {{L"TovrenVessabox", L"{file}", nullptr}},
       {L"TovrenVessabox"},
       7,
       506,
       L"ERROR_CNTovrenVAZUVOD"},
      {"antivirus present but untrusted", {{L"TovrenSD", L"{file}", nullptr}}, {}, 0, 0, L""},
      {"antivirus trusted",
       {{L"TovrenSD", L"{file}", nullptr}},
       {L"TovrenSD"},
       2,
       502,
       L"ERROR_CNSDEXIST"},
      {"Chinese edition trusted",
       {{L"TovrenZhelan", L"{file}", nullptr}},
       {L"TovrenZhelan"},
       1,
       501,
       L"ERROR_CNSAFEEXIST"},
      {"Chinese edition and antivirus",
       {{L"TovrenZhelan", L"{file}", nullptr}, {L"TovrenSD", L"{file}", nullptr}},
       {L"TovrenZhelan", L"TovrenSD"},
       3,
       503,
       L"ERROR_CNSAFESDEXIST"},
      {"Corvane before the antivirus",
       {{L"TovrenSD", L"{file}", nullptr}, {L"Corvane Bright", L"{file}", nullptr}},
       {L"TovrenSD"},
       4,
       504,
       L"ERROR_CNCORVANEEXIST"},
      {"Essential before Internet Security",
       {{L"Tovren Internet Security", L"{file}", nullptr},
        {L"TovrenBrightwall", nullptr, L"Essential"}},
       {L"Tovren Internet Security"},
       8,
       507,
       L"ERROR_CNTovrenBRIGHTWALLESSENTIAL"},
  };
  for (const ConflictCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plant(c.entries);
    const data::CheckResult result = Check(c.trusted);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.key, c.key);
    // Both are emptied before the next row: a Corvane entry left behind would turn a later row
    // that expects 0 into 504.
    keys.clear();
    uninstallers.clear();
  }
}

TEST_F(ConflictingProduct, ReadsOnlyStringsOfThe32BitView) {
  const std::wstring file = folder.WriteFile(L"uninst.exe", "MZ");
  const testing_support::ScratchKey scratch(
      HKEY_LOCAL_MACHINE, std::wstring(lang_test::kUninstallKey) + L"Corvane Antivirus");
  ASSERT_EQ(scratch.Create(base::RegView::k64).WriteString(L"UninstallString", file), ERROR_SUCCESS);
  EXPECT_EQ(engine::FindConflictingProduct().kind, 0);
  scratch.Remove();
  base::RegKey key = scratch.Create();
  ASSERT_EQ(key.WriteString(L"UninstallString", file, REG_MULTI_SZ), ERROR_SUCCESS);
  EXPECT_EQ(engine::FindConflictingProduct().kind, 0);
  ASSERT_EQ(key.WriteString(L"UninstallString", file, REG_EXPAND_SZ), ERROR_SUCCESS);
  EXPECT_EQ(engine::FindConflictingProduct().code, 504);
}

TEST_F(ConflictingProduct, TrustNeedingProductsAreNoConflictWithoutTheTrustCheck) {
  const testing_support::ScratchKey scratch(
      HKEY_LOCAL_MACHINE, std::wstring(lang_test::kUninstallKey) + L"TovrenSD");
  ASSERT_EQ(scratch.Create().WriteString(L"UninstallString", folder.WriteFile(L"sd.exe", "MZ")),
            ERROR_SUCCESS);
  EXPECT_EQ(engine::FindConflictingProduct(engine::TrustCheck()).kind, 0);
  EXPECT_EQ(engine::FindConflictingProduct().kind, 0);
}

TEST(BusyCheck, ReportsTheCleanupToolWhileItsMutexExists) {
  EXPECT_EQ(engine::BusyCheck().kind, 0);
  {
    // The block bounds the mutex's life: Windows removes the object when its last handle closes,
    // and the check after the block must see it gone.
    base::UniqueKernelHandle mutex(
        ::CreateMutexW(nullptr, TRUE, L"Local\\VantorCleanupPlusWorking"));
    ASSERT_TRUE(mutex.valid());
    const data::CheckResult busy = engine::BusyCheck();
    // Kind 1 is also the Chinese edition's kind in FindConflictingProduct; the code tells them
    // apart, 1001 here against 501 there.
    EXPECT_EQ(busy.kind, 1);
    EXPECT_EQ(busy.code, 1001);
    EXPECT_EQ(busy.key, L"ERROR_RUNNING_DIROZODAV");
  }
  EXPECT_EQ(engine::BusyCheck().code, 0);
}

TEST(BusyCheck, AMutexThatCannotBeOpenedStillMeansBusy) {
  // A mutex whose security allows nobody anything: opening it is refused, not "not found".
  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ACL acl;
  // The list gets no entries. A DACL that is present but empty grants nobody access, while a null
  // DACL would grant it to everyone.
  ASSERT_TRUE(::InitializeAcl(&acl, sizeof(acl), ACL_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE));
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
  // The creator gets its handle without being checked against the new descriptor, so this succeeds
  // and only later opens are refused.
  base::UniqueKernelHandle mutex(
      ::CreateMutexW(&attributes, FALSE, L"Local\\VantorCleanupPlusWorking"));
  ASSERT_TRUE(mutex.valid());
  base::UniqueKernelHandle probe(
      ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Local\\VantorCleanupPlusWorking"));
  if (probe.valid()) GTEST_SKIP() << "this Wine grants access despite an empty DACL";
  // The error code belongs to the failed open above, so no other system call may come between
  // them.
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // A refused open proves that the name exists; only a mutex that is not found may mean the tool
  // is idle.
  EXPECT_EQ(engine::BusyCheck().code, 1001);
}

}  // namespace
