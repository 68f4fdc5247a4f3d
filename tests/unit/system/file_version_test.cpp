#include <gtest/gtest.h>

#include <vector>

#include "base/files.h"
#include "system/file_version.h"

namespace {

using namespace system_info;

TEST(FileVersion, ReadsTheOwnVersionResource) {
  const std::wstring self = base::ModulePath();
  DWORD ms = 0, ls = 0;
  ASSERT_TRUE(GetFileVersion(self, &ms, &ls));
  EXPECT_EQ(ms, 0x00010002u);
  EXPECT_EQ(ls, 0x00030004u);
  EXPECT_EQ(FormatFileVersion(self), L"1.2.3.4");
  wchar_t name[64] = {};
  ASSERT_TRUE(GetProductName(self, name, 64));
  EXPECT_STREQ(name, L"Brightwall Test (Enterprise)");
  EXPECT_EQ(GetProductEdition(self), L"Enterprise");
  wchar_t small[10] = {};
  ASSERT_TRUE(GetProductName(self, small, 10));
  EXPECT_STREQ(small, L"Brightwal");
}

TEST(FileVersion, MissingFileOrResource) {
  DWORD ms = 7, ls = 7;
  const std::wstring missing = L"C:\\bw-no-such-file.dll";
  EXPECT_FALSE(GetFileVersion(missing, &ms, &ls));
  EXPECT_EQ(FormatFileVersion(missing), L"");
  EXPECT_EQ(GetProductEdition(missing), L"Professional");
  wchar_t name[8] = L"x";
  EXPECT_FALSE(GetProductName(missing, name, 8));
}

// A version block built node by node as the resource compiler lays it out: length, value
// length, type, key, then the value and the children, each on a 4-byte boundary.
using Block = std::vector<unsigned char>;

void Append(Block* block, const void* data, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) block->push_back(bytes[i]);
}

Block Node(const std::wstring& key, WORD type, WORD value_length, const Block& value,
           const std::vector<Block>& children = {}) {
  Block body;
  Append(&body, key.c_str(), (key.size() + 1) * sizeof(wchar_t));
  // The header's 6 bytes come first: the value starts at a 4-byte boundary of the node.
  while ((6 + body.size()) % 4) body.push_back(0);
  Append(&body, value.data(), value.size());
  for (const Block& child : children) {
    while ((6 + body.size()) % 4) body.push_back(0);
    Append(&body, child.data(), child.size());
  }
  const WORD header[3] = {static_cast<WORD>(6 + body.size()), value_length, type};
  Block node;
  Append(&node, header, sizeof(header));
  Append(&node, body.data(), body.size());
  return node;
}

Block Text(const std::wstring& text) {
  Block bytes;
  Append(&bytes, text.data(), text.size() * sizeof(wchar_t));
  return bytes;
}

// A block whose ProductName has the characters `name` (without a terminator) and the value
// length `declared`, followed by another string of the same table.
Block VersionBlock(const std::wstring& name, WORD declared) {
  const Block product = Node(L"ProductName", 1, declared, Text(name));
  const Block next = Node(L"ProductVersion", 1, 8, Text(std::wstring(L"9.9.9.9", 8)));
  const Block table = Node(L"040904b0", 1, 0, {}, {product, next});
  const Block strings = Node(L"StringFileInfo", 1, 0, {}, {table});
  const Block translation = Node(L"Translation", 0, 4, Block{0x09, 0x04, 0xb0, 0x04});
  const Block vars = Node(L"VarFileInfo", 1, 0, {}, {translation});
  return Node(L"VS_VERSION_INFO", 0, 0, {}, {strings, vars});
}

struct NameCase {
  const char* name;
  const wchar_t* characters;
  bool terminated;
  WORD declared;
  size_t buffer;
  const wchar_t* expected;
};

const NameCase kNameCases[] = {
    {"Terminated", L"Brightwall", true, 11, 64, L"Brightwall"},
    // The next string's header follows the value directly: only the declared length tells
    // where the name ends.
    {"NotTerminated", L"Brightwall", false, 10, 64, L"Brightwall"},
    {"LongerThanTheBuffer", L"Brightwall", false, 10, 5, L"Brig"},
    {"DeclaredShorterThanTheText", L"Brightwall", false, 6, 64, L"Bright"},
};

class ProductNameFromBlock : public testing::TestWithParam<NameCase> {};

TEST_P(ProductNameFromBlock, CopiesNoMoreThanTheValueAndTheBufferHold) {
  const NameCase& c = GetParam();
  std::wstring characters = c.characters;
  if (c.terminated) characters.push_back(L'\0');
  Block block = VersionBlock(characters, c.declared);
  std::vector<wchar_t> buffer(c.buffer + 8, L'#');
  ASSERT_TRUE(system_info::ProductNameFromBlock(block.data(), buffer.data(), c.buffer));
  EXPECT_STREQ(buffer.data(), c.expected);
  // Nothing is written past the buffer the caller gave.
  for (size_t i = c.buffer; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], L'#');
}

INSTANTIATE_TEST_SUITE_P(Cases, ProductNameFromBlock, testing::ValuesIn(kNameCases),
                         [](const testing::TestParamInfo<NameCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
