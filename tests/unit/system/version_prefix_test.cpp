// The version predicates against the Windows of the prefix they run in. CTest runs this
// suite in prefixes set to several versions and tells it which one through
// BW_EXPECT_WINDOWS. The shared unit prefix keeps whatever version its creation gave
// it (Windows 10, set when it is made), so the ordinary unit run skips it.
//
// Without a compatibility manifest GetVersionExW reports at most 6.2, as on Windows
// itself, so the GetVersionExW predicates see Windows 8 on 8.1 and 10; only the
// RtlGetVersion ones see the real version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "system/platform.h"
#include "system/windows_kind.h"

namespace {

using namespace system_info;

struct Expected {
  bool xp, w2003, vista_or_later, vista, w7, w8, above5above1;
  bool w8_rtl, w81_rtl, w10_rtl, w10_or_later_rtl;
  bool xp_or_later, xp_sp2, w7_kernel;
  bool is64, wow64, w7x64, w8x64_rtl, xp_x64, kernel_supported, component_platform;
  OsKind kind;
  DWORD kind_major, kind_minor;
};

// The kernel file of Wine's prefixes reports 6.1, which raises an older reported version
// to Windows 7 in the classification.
const std::map<std::string, Expected> kExpected = {
    {"winxp64", {false, true, false, false, false, false, false, false, false, false, false,
                 true, true, false, true, true, false, false, true, true, false, kOsWindows7, 6, 1}},
    {"win7", {false, false, true, false, true, false, false, false, false, false, false,
              true, false, true, true, true, true, false, false, true, true, kOsWindows7, 6, 1}},
    {"win8", {false, false, true, false, false, true, true, true, false, false, false,
              true, false, true, true, true, false, true, false, true, true, kOsWindows8, 6, 2}},
    {"win81", {false, false, true, false, false, true, true, false, true, false, false,
               true, false, true, true, true, false, true, false, true, true, kOsWindows81, 6, 3}},
    {"win10", {false, false, true, false, false, true, true, false, false, true, true,
               true, false, true, true, true, false, false, false, true, true, kOsWindows10, 10, 0}},
    {"win10-32", {false, false, true, false, false, true, true, false, false, true, true,
                  true, false, true, false, false, false, false, false, true, true, kOsWindows10, 10, 0}},
};

TEST(PrefixVersion, PredicatesMatchTheWindowsOfThisPrefix) {
  const char* env = std::getenv("BW_EXPECT_WINDOWS");
  if (!env) GTEST_SKIP() << "runs in prefixes set to other versions: ctest -R '^unit_system_win'";
  const std::string name = env;
  auto found = kExpected.find(name);
  ASSERT_NE(found, kExpected.end()) << name;
  const Expected& e = found->second;
  SCOPED_TRACE(name);
  EXPECT_EQ(IsWindowsXp(), e.xp);
  EXPECT_EQ(IsWindows2003(), e.w2003);
  EXPECT_EQ(IsVistaOrLater(), e.vista_or_later);
  EXPECT_EQ(IsWindowsVista(), e.vista);
  EXPECT_EQ(IsWindows7(), e.w7);
  EXPECT_EQ(IsWindows8(), e.w8);
  EXPECT_EQ(IsMajorAbove5MinorAbove1(), e.above5above1);
  EXPECT_EQ(IsWindows8Rtl(), e.w8_rtl);
  EXPECT_EQ(IsWindows81Rtl(), e.w81_rtl);
  EXPECT_EQ(IsWindows10Rtl(), e.w10_rtl);
  EXPECT_EQ(IsWindows10OrLaterRtl(), e.w10_or_later_rtl);
  EXPECT_EQ(IsXpOrLater(), e.xp_or_later);
  EXPECT_EQ(IsXpSp2OrLater(), e.xp_sp2);
  EXPECT_EQ(IsWindows7OrLaterKernel(), e.w7_kernel);
  EXPECT_EQ(Is64BitWindows(), e.is64);
  EXPECT_EQ(Is64BitWindowsNow(), e.is64);
  EXPECT_EQ(IsWow64Process(), e.wow64);
  EXPECT_EQ(IsWindows7x64(), e.w7x64);
  EXPECT_EQ(IsWindows8x64Rtl(), e.w8x64_rtl);
  EXPECT_EQ(IsWindowsXpX64(), e.xp_x64);
  EXPECT_EQ(IsKernelSupported(), e.kernel_supported);
  EXPECT_EQ(IsComponentPlatform(), e.component_platform);
  DWORD major = 0, minor = 0, sp = 0;
  EXPECT_EQ(ClassifyWindows(&major, &minor, &sp), e.kind);
  EXPECT_EQ(major, e.kind_major);
  EXPECT_EQ(minor, e.kind_minor);
  EXPECT_EQ(IsWindowsXpKind(), e.kind == kOsWindowsXp);
}

}  // namespace
