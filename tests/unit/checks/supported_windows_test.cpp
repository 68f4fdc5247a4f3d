#include <gtest/gtest.h>

#include "engine/supported_windows.h"
#include "fake_drives.h"

namespace {

struct VersionCase {
  const char* windows;
  DWORD short_major, short_minor, full_major, full_minor;
  bool supported;
};

// GetVersion of Windows 8.1 and 10 without a manifest still says 6.2.
const VersionCase kVersions[] = {
    {"NT 4", 4, 0, 4, 0, false},
    {"2000", 5, 0, 5, 0, false},
    {"XP", 5, 1, 5, 1, true},
    {"Server 2003 / XP x64", 5, 2, 5, 2, false},
    {"5.2 seen only by GetVersionEx", 5, 1, 5, 2, false},
    {"Vista", 6, 0, 6, 0, true},
    {"7", 6, 1, 6, 1, true},
    {"8", 6, 2, 6, 2, true},
    {"8.1", 6, 2, 6, 3, true},
    {"10", 6, 2, 10, 0, true},
    {"10 with a manifest", 10, 0, 10, 0, true},
};

TEST(SupportedWindows, XpAndLaterWithoutTheServer2003Family) {
  for (const VersionCase& c : kVersions)
    EXPECT_EQ(engine::IsSupportedVersion(c.short_major, c.short_minor, c.full_major, c.full_minor),
              c.supported)
        << c.windows;
}

// The rule above applied to this prefix's answers. Run again in prefixes set to other
// Windows versions; BW_EXPECT_SUPPORTED says the answer.
TEST(SupportedWindowsHere, AnswersForThisPrefix) {
  const std::wstring expected = checks_test::EnvText(L"BW_EXPECT_SUPPORTED");
  EXPECT_EQ(engine::IsSupportedWindows(), expected != L"0");
}

}  // namespace
