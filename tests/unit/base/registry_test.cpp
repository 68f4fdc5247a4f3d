// The registry key wrapper on a scratch key of the test's own: every call that can fail
// answers the system's reason, and the key's values and subkeys can be listed.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/registry.h"
#include "support/scratch_key.h"

namespace {

using base::RegKey;
using base::RegValue;
using base::RegView;
using testing_support::ScratchKey;

const wchar_t kScratch[] = L"Software\\BrightwallRegistryTest";

class RegistryTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each TEST_F, so each test has a ScratchKey object
  // of its own, though all of them use the same path.
  ScratchKey scratch_{HKEY_CURRENT_USER, kScratch};
};

TEST_F(RegistryTest, FailuresAnswerTheSystemsReason) {
  RegKey absent;
  EXPECT_EQ(absent.Open(HKEY_CURRENT_USER, std::wstring(kScratch) + L"\\none", KEY_READ),
            ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(absent.valid());
  RegValue value;
  // The failed Open left no key behind, so reads, writes and deletes on the object must answer
  // ERROR_INVALID_HANDLE themselves and not a reason left over from the Open.
  EXPECT_EQ(absent.ReadValue(L"x", &value), ERROR_INVALID_HANDLE);
  EXPECT_EQ(absent.WriteDword(L"x", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(absent.DeleteValue(L"x"), ERROR_INVALID_HANDLE);

  RegKey key = scratch_.Create();
  ASSERT_TRUE(key.valid());
  EXPECT_EQ(key.DeleteValue(L"never written"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.ReadValue(L"never written", &value), ERROR_FILE_NOT_FOUND);
  RegKey read_only;
  // The access asked for at opening decides, not the user's rights: KEY_QUERY_VALUE does not
  // include KEY_SET_VALUE, so the write below is denied on a key this same test has just created.
  ASSERT_EQ(read_only.Open(HKEY_CURRENT_USER, kScratch, KEY_QUERY_VALUE), ERROR_SUCCESS);
  EXPECT_EQ(read_only.WriteDword(L"x", 1), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, ValuesAsStoredAndAsText) {
  RegKey key = scratch_.Create();
  const std::wstring text = L"C:\\Tovren";
  ASSERT_EQ(key.WriteString(L"with zero", text), ERROR_SUCCESS);
  // The registry stores the bytes it is given, so this REG_SZ is 9 characters in 18 bytes with no
  // terminating zero. Other programs may write such values, and a reader that trusted the zero
  // would run past the data or cut off the last character.
  ASSERT_EQ(key.WriteValue(L"without zero", REG_SZ, text.c_str(),
                           static_cast<DWORD>(text.size() * sizeof(wchar_t))),
            ERROR_SUCCESS);
  ASSERT_EQ(key.WriteDword(L"number", 7), ERROR_SUCCESS);

  RegValue value;
  ASSERT_EQ(key.ReadValue(L"without zero", &value), ERROR_SUCCESS);
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(value.text(), text);
  EXPECT_EQ(key.ReadString(L"with zero"), text);
  EXPECT_EQ(key.ReadString(L"without zero"), text);
  EXPECT_EQ(key.ReadDword(L"number"), 7u);
  EXPECT_EQ(key.ReadString(L"number"), std::nullopt) << "not a text";

  // A limit counts the bytes as stored, terminating zero included.
  const DWORD stored = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  // The text has 9 characters, so WriteString stores (9 + 1) * 2 = 20 bytes. A limit of 20 admits
  // the value and 19 gives ERROR_MORE_DATA, which ReadString can only report as no value.
  EXPECT_EQ(key.ReadValue(L"with zero", &value, stored), ERROR_SUCCESS);
  EXPECT_EQ(key.ReadValue(L"with zero", &value, stored - 1), ERROR_MORE_DATA);
  EXPECT_EQ(key.ReadString(L"with zero", stored - 1), std::nullopt);
}

TEST_F(RegistryTest, ListsValuesAndSubkeys) {
  RegKey key = scratch_.Create();
  ASSERT_EQ(key.WriteDword(L"first", 1), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteString(L"second", L"two"), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteString(std::wstring(40, L'n'), L"long name"), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteString(L"large", std::wstring(100, L'd')), ERROR_SUCCESS);
  for (const wchar_t* sub : {L"a", L"b"}) {
    RegKey child;
    ASSERT_EQ(child.Create(HKEY_CURRENT_USER, std::wstring(kScratch) + L"\\" + sub, KEY_WRITE),
              ERROR_SUCCESS);
  }

  // The system promises no order when it lists values or subkeys, so each list is sorted before it
  // is compared.
  std::vector<std::wstring> names = key.ValueNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"first", L"large", std::wstring(40, L'n'),
                                              L"second"}));

  std::vector<std::wstring> listed;
  // The limits are 20 for the name and 64 for the data. The name of 40 characters fails the first;
  // "large" takes (100 + 1) * 2 = 202 bytes and fails the second. Both are passed over without
  // ending the listing.
  for (const base::RegNamedValue& value : key.Values(20, 64)) {
    listed.push_back(value.name);
    if (value.name == L"second") {
      EXPECT_EQ(value.value.text(), L"two");
    } else if (value.name == L"first") {
      EXPECT_EQ(value.value.type, static_cast<DWORD>(REG_DWORD));
    }
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"first", L"second"}))
      << "a name or data over the limits is left out";

  std::vector<std::wstring> subkeys = key.SubKeyNames();
  std::sort(subkeys.begin(), subkeys.end());
  EXPECT_EQ(subkeys, (std::vector<std::wstring>{L"a", L"b"}));
  DWORD count = 0;
  EXPECT_EQ(key.CountSubKeys(&count), ERROR_SUCCESS);
  EXPECT_EQ(count, 2u);
}

TEST_F(RegistryTest, DeletesWholeTreesAndOnlyEmptyKeys) {
  const std::wstring parent = std::wstring(kScratch) + L"\\parent";
  RegKey child;
  ASSERT_EQ(child.Create(HKEY_CURRENT_USER, parent + L"\\child", KEY_WRITE), ERROR_SUCCESS);
  // The handle is let go before the deletions, since Windows keeps a deleted key until its last
  // open handle is closed.
  child = RegKey();
  // Creating parent\child also created the parent, so the parent holds a subkey here. Just the
  // refusal is checked, not its error code.
  EXPECT_NE(base::DeleteEmptyRegKey(HKEY_CURRENT_USER, parent), ERROR_SUCCESS)
      << "a key with a subkey is not empty";
  EXPECT_EQ(base::DeleteRegTree(HKEY_CURRENT_USER, parent), ERROR_SUCCESS);
  RegKey gone;
  EXPECT_EQ(gone.Open(HKEY_CURRENT_USER, parent, KEY_READ), ERROR_FILE_NOT_FOUND);
  // Deleting an absent tree is reported as ERROR_FILE_NOT_FOUND and not as success, so a caller
  // that does not mind the absence has to allow for that code.
  EXPECT_EQ(base::DeleteRegTree(HKEY_CURRENT_USER, parent), ERROR_FILE_NOT_FOUND);

  RegKey empty;
  ASSERT_EQ(empty.Create(HKEY_CURRENT_USER, parent, KEY_WRITE), ERROR_SUCCESS);
  empty = RegKey();
  EXPECT_EQ(base::DeleteEmptyRegKey(HKEY_CURRENT_USER, parent), ERROR_SUCCESS);
}

// The machine's software keys are kept apart by view on 64-bit Windows.
TEST(RegistryViews, EachViewIsItsOwn) {
  // Writing below HKEY_LOCAL_MACHINE\Software takes administrator rights, unlike the per-user key
  // of the tests above.
  const ScratchKey scratch(HKEY_LOCAL_MACHINE, L"Software\\BrightwallRegistryViewTest");
  RegKey in64 = scratch.Create(RegView::k64);
  ASSERT_EQ(in64.WriteDword(L"view", 64), ERROR_SUCCESS);
  // Both views are written before either is read. If they shared one key, this write would replace
  // 64 with 32 and the first read below would fail.
  RegKey in32 = scratch.Create(RegView::k32);
  ASSERT_EQ(in32.WriteDword(L"view", 32), ERROR_SUCCESS);
  EXPECT_EQ(in64.ReadDword(L"view"), 64u);
  EXPECT_EQ(in32.ReadDword(L"view"), 32u);
}

}  // namespace
