/*
 * Runs a table of command lines through app::HasElevationMarker: /elevated counts in any letter
 * case, even with other text directly before or after it, while the bare word without its slash
 * does not.
 */
#include "app/elevation.h"

#include <gtest/gtest.h>

namespace {

TEST(ElevationMarker, IsFoundInAnyCaseAnywhereInTheCommandLine) {
  struct {
    const wchar_t* command_line;
    bool marked;
  } cases[] = {
      {L"\"C:\\setup.exe\" \"C:\\setup.exe\" /s /elevated", true},
      {L"\"C:\\setup.exe\" /ELEVATED", true},
      {L"\"C:\\setup.exe\" /c:x/Elevatedy", true},
      {L"\"C:\\setup.exe\" /s", false},
      {L"\"C:\\setup.exe\" elevated", false},
      {L"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(app::HasElevationMarker(c.command_line), c.marked) << c.command_line;
}

}  // namespace
