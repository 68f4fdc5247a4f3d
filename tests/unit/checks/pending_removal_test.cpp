/*
 * Plants values in the machine's RunOnce key and checks which result engine::FindPendingRemoval
 * makes of them. The fixture clears its three value names from both registry views before and
 * after a test, so no test sees another's values. Plant writes to the 32-bit view unless told
 * otherwise, since that is the view the function is expected to read. The tests then vary one
 * thing at a time: the order of the names, letter case, data size, value type and view.
 */
#include "engine/pending_removal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/registry.h"
#include "fake_drives.h"

namespace {

const wchar_t kRunOnce[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// Clear removes these names and no others, so a test that plants a new name must add it here or
// the value stays behind. Letter case does not matter to the registry: "sdel" also removes the
// "SDEL" planted below.
const wchar_t* const kNames[] = {L"sdel", L"Tovrensafeuninst", L"DeleteTovrensd"};

// RunOnce values run at the next boot of the prefix, so this suite runs only in a prefix
// of its own, and every value it plants is removed again in both views.
class PendingRemoval : public ::testing::Test {
 protected:
  void SetUp() override {
    if (checks_test::EnvText(L"BW_CHECKS_PRIVATE_PREFIX").empty())
      GTEST_SKIP() << "runs in the checks' own prefix: ctest -R '^unit_checks_private$'";
    Clear();
  }
  void TearDown() override { Clear(); }

  static void Clear() {
    for (base::RegView view : {base::RegView::k32, base::RegView::k64}) {
      base::RegKey key;
      // A view without a RunOnce key has nothing to remove and is passed over, and the results of
      // DeleteValue are ignored because most names are usually absent.
      if (key.Open(HKEY_LOCAL_MACHINE, kRunOnce, KEY_SET_VALUE, view) != ERROR_SUCCESS) continue;
      for (const wchar_t* name : kNames) key.DeleteValue(name);
    }
  }
  static void Plant(const wchar_t* name, const std::wstring& data,
                    base::RegView view = base::RegView::k32) {
    base::RegKey key;
    // Create opens the key or makes it where the prefix has none. A failed ASSERT leaves Plant
    // alone; the test is marked as failed but its body goes on.
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kRunOnce, KEY_SET_VALUE, view), ERROR_SUCCESS);
    ASSERT_EQ(key.WriteString(name, data), ERROR_SUCCESS);
  }
};

TEST_F(PendingRemoval, FirstValueInCheckOrderDecides) {
  struct PendingCase {
    std::vector<const wchar_t*> planted;
    int kind;
    int code;
    const wchar_t* key;
  };
  const PendingCase cases[] = {
      {{}, 0, 0, L""},
      {{L"sdel"}, 5, 505, L"ERROR_CNINTERNETEXIST"},
      {{L"Tovrensafeuninst"}, 1, 501, L"ERROR_CNSAFEEXIST"},
      {{L"DeleteTovrensd"}, 2, 502, L"ERROR_CNSDEXIST"},
      {{L"DeleteTovrensd", L"Tovrensafeuninst"}, 1, 501, L"ERROR_CNSAFEEXIST"},
      {{L"DeleteTovrensd", L"Tovrensafeuninst", L"sdel"}, 5, 505, L"ERROR_CNINTERNETEXIST"},
  };
  for (const PendingCase& c : cases) {
    // Without this the values of earlier rows would remain: "sdel" from the second row would turn
    // the third row's 501 into 505.
    Clear();
    for (const wchar_t* name : c.planted) Plant(name, L"cmd /c rem bw checks test");
    data::CheckResult result = engine::FindPendingRemoval();
    EXPECT_EQ(result.kind, c.kind) << c.planted.size();
    EXPECT_EQ(result.code, c.code) << c.planted.size();
    EXPECT_EQ(result.key, c.key) << c.planted.size();
  }
}

TEST_F(PendingRemoval, ValueNamesIgnoreLetterCase) {
  Plant(L"SDEL", L"x");
  EXPECT_EQ(engine::FindPendingRemoval().code, 505);
}

TEST_F(PendingRemoval, OnlyDataThatFitsIn520BytesCounts) {
  // 259 characters and the terminating zero are 520 bytes.
  Plant(L"sdel", std::wstring(259, L'a'));
  EXPECT_EQ(engine::FindPendingRemoval().code, 505);
  // This replaces the value above with 261 characters counting the zero, or 522 bytes, just over
  // the limit.
  Plant(L"sdel", std::wstring(260, L'a'));
  EXPECT_EQ(engine::FindPendingRemoval().kind, 0);
  Plant(L"Tovrensafeuninst", L"x");
  EXPECT_EQ(engine::FindPendingRemoval().code, 501) << "a too long value is passed over";
}

TEST_F(PendingRemoval, AnyValueTypeCounts) {
  base::RegKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kRunOnce, KEY_SET_VALUE, base::RegView::k32), ERROR_SUCCESS);
  // A REG_DWORD holds four bytes and no text, so the value's presence under the name decides, not
  // what it says.
  ASSERT_EQ(key.WriteDword(L"DeleteTovrensd", 1), ERROR_SUCCESS);
  EXPECT_EQ(engine::FindPendingRemoval().code, 502);
}

TEST_F(PendingRemoval, ReadsTheViewOfA32BitProgram) {
  Plant(L"sdel", L"x", base::RegView::k64);
  base::RegKey view32;
  ASSERT_EQ(view32.Open(HKEY_LOCAL_MACHINE, kRunOnce, KEY_QUERY_VALUE, base::RegView::k32), ERROR_SUCCESS);
  // Where both views show the same key, a value planted in the 64-bit view is rightly found, and
  // the test could tell nothing.
  if (view32.HasValue(L"sdel")) GTEST_SKIP() << "this prefix shares RunOnce between the views";
  EXPECT_EQ(engine::FindPendingRemoval().kind, 0);
}

}  // namespace
