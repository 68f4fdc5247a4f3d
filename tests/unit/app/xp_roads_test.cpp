// The roads the installer takes on Windows XP, walked on the test's newer system: XP lacks
// the exports and token queries that base::ScopedMissingFeatures makes missing here.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include "app/elevation.h"
#include "base/system_features.h"

namespace {

// The test prefix runs its programs elevated, as an administrator.
TEST(XpElevation, AnAdministratorNeedsNothingWhileTheTokenAnswers) {
  ASSERT_TRUE(::IsUserAnAdmin());
  EXPECT_FALSE(app::NeedsElevation());
}

// Windows before Vista (2000, Server 2003, XP x64) cannot say whether a token is elevated:
// the run needs elevation and so ends at that step, unless the XP x64 exemption applies.
TEST(XpElevation, ATokenThatCannotTellItsElevationNeedsElevation) {
  base::ScopedMissingFeatures xp{"TokenElevation", "TokenElevationType", "TokenLinkedToken"};
  EXPECT_TRUE(app::NeedsElevation());
  EXPECT_FALSE(app::LinkedTokenIsAdmin());
}

// Real Windows 2000 and Server 2003 therefore end at the elevation step (106); XP x64 lets
// an administrator through to the start checks, which refuse it (107).
TEST(XpElevation, OnlyAnXpX64AdministratorPassesWithoutTokenElevation) {
  base::ScopedMissingFeatures xp{"TokenElevation", "TokenElevationType", "TokenLinkedToken"};
  struct {
    bool admin, xp_x64, required;
  } cases[] = {{true, true, false}, {true, false, true}, {false, true, true},
               {false, false, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(app::ElevationRequired(c.admin, c.xp_x64), c.required)
        << "admin " << c.admin << ", XP x64 " << c.xp_x64;
  }
}

TEST(MissingFeatures, OnlyTheNamedExportsAndQueriesAreMissing) {
  base::ScopedMissingFeatures xp{"GetTickCount64", "TokenElevation"};
  EXPECT_EQ(base::FindSystemExport(L"kernel32.dll", "GetTickCount64"), nullptr);
  EXPECT_NE(base::FindSystemExport(L"kernel32.dll", "GetTickCount"), nullptr);
  EXPECT_EQ(base::FindSystemExport(L"no-such-module.dll", "GetTickCount"), nullptr);

  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  TOKEN_ELEVATION elevation{};
  TOKEN_ELEVATION_TYPE type{};
  DWORD size = 0;
  ::SetLastError(0);
  EXPECT_FALSE(base::QueryTokenInformation(token, TokenElevation, &elevation, sizeof(elevation),
                                           &size));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(base::QueryTokenInformation(token, TokenElevationType, &type, sizeof(type), &size));
  ::CloseHandle(token);
}

TEST(MissingFeatures, EndWithTheirScope) {
  { base::ScopedMissingFeatures xp{"GetTickCount64"}; }
  EXPECT_NE(base::FindSystemExport(L"kernel32.dll", "GetTickCount64"), nullptr);
  EXPECT_FALSE(base::IsFeatureMissing("GetTickCount64"));
}

// The tick count the thread runtime reads: the system's where it has one, else the 32-bit
// count (no wrap in a test's lifetime), read between two readings of GetTickCount.
TEST(XpTickCount, FollowsTheSystemCountWithAndWithoutGetTickCount64) {
  for (bool xp : {false, true}) {
    base::ScopedMissingFeatures missing{xp ? "GetTickCount64" : "none"};
    const DWORD before = ::GetTickCount();
    const ULONGLONG now = base::TickCount64();
    const DWORD after = ::GetTickCount();
    if (xp) {
      EXPECT_EQ(now >> 32, 0u);
      EXPECT_GE(static_cast<DWORD>(now), before);
      EXPECT_LE(static_cast<DWORD>(now), after);
    } else {
      EXPECT_GE(now, static_cast<ULONGLONG>(before));
      EXPECT_LE(now & 0xFFFFFFFFu, static_cast<ULONGLONG>(after));
    }
    EXPECT_LE(now, base::TickCount64()) << (xp ? "XP" : "system");
  }
}

}  // namespace
