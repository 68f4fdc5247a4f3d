/*
 * Pins down the pipe names computed from a volume serial and a process id, and the lookup of that
 * serial. One table of serials checks both name functions, with the process id fixed at 0x1F4 for
 * the call-back path. The other tests cover the parts that do not depend on the serial, the
 * fallback for unreadable volumes and the pipe prefix.
 */
#include "trayipc/pipe_names.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using trayipc::CallbackPipePath;
using trayipc::TrayServicePipeName;

// The first part of the tray name is 0x0D217F1B plus the serial, cut to 32 bits: 0x43000000 gives
// 50217F1B, and 0xFFFFFFFF wraps to 0D217F1A. In the call-back path the process id takes that
// place, while the last two parts equal those of the tray name.
struct SerialCase {
  uint32_t serial;
  const wchar_t* tray_name;
  const wchar_t* callback_path_for_1f4;
};

// Expected names worked out by hand from the pipe arithmetic; they cover carries and
// borrows in every 16-bit part and the 32-bit wrap of each sum.
const SerialCase kSerials[] = {
    {0x1234ABCD, L"{1F562AE8-2EBC-5E03-91DE-660EC04AB230}_",
     L"\\\\.\\pipe\\{000001F4-82EF-4BCF-91DE-660EC04AB230}_"},
    {0x00000000, L"{0D217F1B-82EF-4BCF-7FA9-BA41AE160663}_",
     L"\\\\.\\pipe\\{000001F4-82EF-4BCF-7FA9-BA41AE160663}_"},
    {0xFFFFFFFF, L"{0D217F1A-82EE-4BCE-7FA9-BA40AE160662}_",
     L"\\\\.\\pipe\\{000001F4-82EF-4BCF-7FA9-BA40AE160662}_"},
    {0x43000000, L"{50217F1B-82EF-8ECF-C2A9-BA41F1160663}_",
     L"\\\\.\\pipe\\{000001F4-82EF-4BCF-C2A9-BA41F1160663}_"},
    {0x00007D10, L"{0D21FC2B-FFFF-4BCF-7FAA-3751AE168373}_",
     L"\\\\.\\pipe\\{000001F4-82EF-4BCF-7FAA-3751AE168373}_"},
    {0x80564A2E, L"{8D77C949-CD1D-CC25-0000-046F2E6C5091}_",
     L"\\\\.\\pipe\\{000001F4-82EF-4BCF-0000-046F2E6C5091}_"},
};

TEST(TrayPipeNames, TrayServiceNameFromSerial) {
  for (const SerialCase& c : kSerials) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(TrayServicePipeName(c.serial), c.tray_name);
  }
}

TEST(TrayPipeNames, CallbackPathFromSerialAndProcess) {
  for (const SerialCase& c : kSerials) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(CallbackPipePath(0x1F4, c.serial), c.callback_path_for_1f4);
  }
}

TEST(TrayPipeNames, CallbackNameOfProcess1F4StartsTheSameWhateverTheSerial) {
  for (uint32_t serial : {0u, 1u, 0x1234ABCDu, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    const std::wstring path = CallbackPipePath(0x1F4, serial);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(path.rfind(L"\\\\.\\pipe\\{000001F4-82EF-4BCF-", 0), 0u) << path;
    EXPECT_EQ(path.back(), L'_');
  }
}

TEST(TrayPipeNames, ProcessIdFillsTheFirstPart) {
  // The pipe prefix is nine characters long; the next ten are the brace, eight digits and the
  // dash. Process 4 shows the padding with zeros.
  EXPECT_EQ(CallbackPipePath(0xFFFFFFFF, 0).substr(9, 10), L"{FFFFFFFF-");
  EXPECT_EQ(CallbackPipePath(4, 0).substr(9, 10), L"{00000004-");
}

TEST(TrayPipeNames, UnreadableVolumeGivesTheFallbackSerial) {
  const wchar_t* const folders[] = {L"", L"Q:\\no-such-drive\\windows", L"\\\\nohost\\share",
                                    L"relative\\folder"};
  for (const wchar_t* folder : folders) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(trayipc::VolumeSerialOfFolder(folder), trayipc::kFallbackVolumeSerial);
  }
}

TEST(TrayPipeNames, WindowsVolumeSerialIsTheSystemDrivesSerial) {
  wchar_t folder[MAX_PATH];
  ASSERT_GT(::GetSystemWindowsDirectoryW(folder, MAX_PATH), 2u);
  // GetVolumeInformationW wants a root path with its trailing backslash, so the drive letter and
  // colon are cut out and one is added.
  const std::wstring root = std::wstring(folder, 2) + L"\\";
  DWORD serial = 0;
  ASSERT_TRUE(
      ::GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(trayipc::WindowsVolumeSerial(), serial);
  // A folder below the root is looked up on its drive.
  EXPECT_EQ(trayipc::VolumeSerialOfFolder(std::wstring(folder) + L"\\system32"), serial);
}

TEST(TrayPipeNames, FullPipePathAddsThePrefixOnlyWhenMissing) {
  EXPECT_EQ(trayipc::FullPipePath(L"{X}_"), L"\\\\.\\pipe\\{X}_");
  EXPECT_EQ(trayipc::FullPipePath(L"\\\\.\\pipe\\{X}_"), L"\\\\.\\pipe\\{X}_");
}

}  // namespace
