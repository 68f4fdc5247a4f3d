/*
 * Runs three functions over tables of literal inputs and compares each result with the value in
 * the same row. The tests read nothing from the running Windows themselves: version numbers, suite
 * masks and product names are all passed in as arguments.
 */
#include <gtest/gtest.h>

#include "system/file_version.h"
#include "system/windows_kind.h"

namespace {

using namespace system_info;

struct KindCase {
  DWORD major, minor;
  BYTE product_type;
  WORD architecture;
  WORD suite;
  OsKind expected;
};

constexpr BYTE kWs = VER_NT_WORKSTATION;
constexpr BYTE kSrv = VER_NT_SERVER;
constexpr BYTE kDc = VER_NT_DOMAIN_CONTROLLER;
constexpr WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr WORD kAmd64 = PROCESSOR_ARCHITECTURE_AMD64;

TEST(ClassifyVersion, Table) {
  // In this table 5.2 on a workstation depends on the architecture: XP on AMD64, 2003 on x86.
  // Servers at 6.2, 6.3 and 10.0 are unknown, and so is a known workstation version once the
  // embedded suite bit is set, alone or beside another bit.
  const KindCase cases[] = {
      {5, 0, kWs, kX86, 0, kOsWindows2000},     {5, 1, kWs, kX86, 0, kOsWindowsXp},
      {5, 2, kWs, kAmd64, 0, kOsWindowsXp},     {5, 2, kWs, kX86, 0, kOsWindows2003},
      {5, 2, kSrv, kAmd64, 0, kOsWindows2003},  {6, 0, kWs, kX86, 0, kOsWindowsVista},
      {6, 0, kSrv, kAmd64, 0, kOsWindows2008},  {6, 0, kDc, kAmd64, 0, kOsWindows2008},
      {6, 1, kWs, kAmd64, 0, kOsWindows7},      {6, 1, kSrv, kAmd64, 0, kOsWindows2008R2},
      {6, 2, kWs, kX86, 0, kOsWindows8},        {6, 2, kSrv, kAmd64, 0, kOsUnknown},
      {6, 3, kWs, kX86, 0, kOsWindows81},       {6, 3, kSrv, kAmd64, 0, kOsUnknown},
      {6, 4, kWs, kAmd64, 0, kOsWindows10},     {10, 0, kWs, kAmd64, 0, kOsWindows10},
      {10, 0, kSrv, kAmd64, 0, kOsUnknown},     {4, 0, kWs, kX86, 0, kOsUnknown},
      {6, 1, kWs, kX86, VER_SUITE_EMBEDDEDNT, kOsUnknown},
      {5, 1, kWs, kX86, VER_SUITE_EMBEDDEDNT | VER_SUITE_SINGLEUSERTS, kOsUnknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyVersion(c.major, c.minor, c.product_type, c.architecture, c.suite), c.expected)
        << c.major << "." << c.minor << " type " << int(c.product_type) << " arch " << c.architecture;
  }
}

TEST(EditionFromProductName, Table) {
  // The edition is the text in the first closed pair of brackets. A missing or unclosed pair falls
  // back to Professional, but an empty pair gives an empty edition.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Tovren Brightwall (Enterprise)", L"Enterprise"},
      {L"Tovren Brightwall", L"Professional"},
      {L"Tovren Brightwall (Home", L"Professional"},
      {L"Tovren ) Brightwall (Lite) (x)", L"Lite"},
      {L"()", L""},
      {L"", L"Professional"},
  };
  for (const auto& c : cases) EXPECT_EQ(EditionFromProductName(c.first), c.second) << c.first;
}

TEST(CompareVersions, Table) {
  struct Case {
    DWORD ms1, ls1, ms2, ls2;
    int expected;
  };
  // The ls values matter only when the ms values are equal: 0x00030001 with ls 0 beats 0x00030000
  // with ls 0xFFFFFFFF.
  const Case cases[] = {
      {0x00030000, 0x00020400, 0x00030000, 0x00020400, 0},
      {0x00030001, 0, 0x00030000, 0xFFFFFFFF, 1},
      {0x00030000, 0x00020401, 0x00030000, 0x00020400, 1},
      {0x00020000, 0x00090000, 0x00030000, 0, -1},
      {0x00030000, 0x00000001, 0x00030000, 0x00010000, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareVersions(c.ms1, c.ls1, c.ms2, c.ls2), c.expected);
}

}  // namespace
