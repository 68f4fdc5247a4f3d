/*
 * Runs SplitFields over one table of lines and compares whole vectors, so that a wrong number of
 * fields fails like a wrong text.
 */
#include <gtest/gtest.h>

#include "script/fields.h"

namespace {

struct SplitCase {
  const wchar_t* line;
  std::vector<std::wstring> fields;
};

// Blanks go only in front of a bar, and one closing bar adds no field: a|b|| gives three.
const SplitCase kSplitCases[] = {
    {L"terminate|NvSafeTray.exe", {L"terminate", L"NvSafeTray.exe"}},
    {L"terminate|NvSafeTray.exe|", {L"terminate", L"NvSafeTray.exe"}},
    {L"terminate | NvSafeTray.exe", {L"terminate", L" NvSafeTray.exe"}},
    {L"a \t\r\n|b", {L"a", L"b"}},
    {L"a||b", {L"a", L"", L"b"}},
    {L"a|b ", {L"a", L"b "}},
    {L"NvSafeTray.exe", {L"NvSafeTray.exe"}},
    {L"", {}},
    {L"|", {L""}},
    {L"a|b||", {L"a", L"b", L""}},
    {L"  lead|x", {L"  lead", L"x"}},
};

TEST(SplitFields, FollowsTheBarRules) {
  for (const auto& c : kSplitCases) {
    EXPECT_EQ(script::SplitFields(c.line), c.fields) << "line: [" << testing::PrintToString(std::wstring(c.line)) << "]";
  }
}

}  // namespace
