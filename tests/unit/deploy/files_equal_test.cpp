/*
 * Writes two small or block-crossing files to a scratch folder and checks engine::FilesEqual on
 * them in both argument orders.
 */
#include "engine/files_equal.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "support/file_scratch.h"

namespace {

struct EqualCase {
  const char* name;
  std::string a;
  std::string b;
  // When false the second file is not written at all, which differs from an empty one.
  bool b_present;
  bool equal;
};

const size_t kMiB = 0x100000;

// Gives 1,048,593 bytes in which only the last can vary, so a comparison that stopped after the
// first MiB would call Big('y') and Big('z') equal.
std::string Big(char last) {
  std::string text(kMiB + 17, 'x');
  text.back() = last;
  return text;
}

// Two empty files are expected to count as not equal, so callers cannot take false as proof of
// differing bytes.
const EqualCase kCases[] = {
    {"SameBytes", "abcdef", "abcdef", true, true},
    {"SameSizeOtherBytes", "abcdef", "abcdeF", true, false},
    {"OtherSize", "abcdef", "abcde", true, false},
    {"BothEmpty", "", "", true, false},
    {"SecondMissing", "abcdef", "", false, false},
    {"EqualBeyondOneBlock", Big('y'), Big('y'), true, true},
    {"DifferInSecondBlock", Big('y'), Big('z'), true, false},
};

class FilesEqualTest : public testing::TestWithParam<EqualCase> {};

TEST_P(FilesEqualTest, Compares) {
  const EqualCase& c = GetParam();
  testing_support::ScratchFolder folder;
  file_test::WriteText(folder.With(L"a"), c.a);
  if (c.b_present) file_test::WriteText(folder.With(L"b"), c.b);
  EXPECT_EQ(engine::FilesEqual(folder.With(L"a"), folder.With(L"b")), c.equal);
  EXPECT_EQ(engine::FilesEqual(folder.With(L"b"), folder.With(L"a")), c.equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilesEqualTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EqualCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
