// The stand-in tray's library needs winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "engine/close_product.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/files.h"
#include "base/strings.h"
#include "stop_support.h"
#include "support/tray/fake_tray.h"
#include "support/waiting.h"
#include "trayipc/tray_client.h"

namespace {

using stop_test::CopyFolder;
using stop_test::Program;
using testing_support::CallOnThread;
using traytest::ServerOnThread;

class CloseProduct : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!stop_test::InPrivatePrefix()) GTEST_SKIP() << stop_test::kPrivatePrefixOnly;
  }
};

// As the result of a wait of 0 ms, this means that the program was left running.
constexpr DWORD kStillActive = STILL_ACTIVE;
constexpr DWORD kBound = testing_support::kEventBoundMs;

struct WindowCase {
  const wchar_t* window_class;
  DWORD exit_code;  // 100 + the lParam of its WM_CLOSE
};

// Only the downloader expects an lParam of 1, hence 100 + 1 = 101; the others get 0 and end with
// 100.
const WindowCase kWindows[] = {
    {L"VantorFEEDCLASSClass", 100},
    {L"VantorGlobewardClass", 100},
    {L"VantorLiveUpdateDownloader", 101},
    {L"VantorGlobewardDirozOdav", 100},
};

TEST_F(CloseProduct, ClosesWindowsEndsProgramsAndRemovesTheIcon) {
  CopyFolder folder;
  std::vector<std::unique_ptr<Program>> windows;
  for (const WindowCase& c : kWindows) {
    // Each window must exist before the routine looks for it, so the loop waits for one before
    // starting the next.
    windows.push_back(std::make_unique<Program>(
        folder, L"BwStopWindow.exe", std::wstring(L"window ") + c.window_class + L" 60"));
    ASSERT_TRUE(stop_test::WaitForWindow(c.window_class));
  }
  // The monitor ends with 50 once its icon has been removed, so its exit code is the check on the
  // icon. The wait below holds the test until the icon is there to remove.
  Program monitor(folder, L"BwStopMonitor.exe", L"monitor 60");
  ASSERT_TRUE(stop_test::WaitForWindow(L"VantorSafeMonClass", L"icon added"))
      << "exit code " << monitor.ExitCodeWithin(0);
  Program patch(folder, L"PatchUp.exe", L"sleep 60");
  Program main_program(folder, L"NvSafeMain.exe", L"sleep 60");
  // The lower-case name shows that programs are matched without regard to letter case.
  Program tray(folder, L"nvsafetray.exe", L"sleep 60");
  // Begins like NvSafeMain.exe, so a match on the start of the name alone would end it by mistake.
  Program bystander(folder, L"NvSafeMainHelper.exe", L"sleep 60");
  ASSERT_TRUE(patch.started() && main_program.started() && tray.started() && bystander.started());

  engine::CloseRunningProduct();

  // The programs were added in the order of kWindows, so one index serves both lists.
  for (size_t i = 0; i < windows.size(); ++i)
    EXPECT_EQ(windows[i]->ExitCodeWithin(kBound), kWindows[i].exit_code) << i;
  EXPECT_EQ(monitor.ExitCodeWithin(kBound), 50u) << "the monitor's icon should be gone";
  // Ended programs are gone by the time the routine returns.
  EXPECT_EQ(patch.ExitCodeWithin(0), 0u);
  // A wait of 0 ms gives no grace: the routine itself must have waited for the end.
  EXPECT_EQ(main_program.ExitCodeWithin(0), 0u);
  EXPECT_EQ(tray.ExitCodeWithin(0), 0u);
  EXPECT_EQ(bystander.ExitCodeWithin(0), kStillActive);
}

TEST_F(CloseProduct, WindowsAreAskedToCloseBeforeTheProgramsAreEnded) {
  CopyFolder folder;
  Program window(folder, L"BwStopWindow.exe", L"window VantorGlobewardClass 60");
  ASSERT_TRUE(stop_test::WaitForWindow(L"VantorGlobewardClass"));
  Program main_program(folder, L"NvSafeMain.exe", L"sleep 60");
  ASSERT_TRUE(main_program.started());
  // The routine runs on another thread so that this one can catch the moment between the windows
  // closing and the main program's end.
  CallOnThread close([] { engine::CloseRunningProduct(); });
  ASSERT_EQ(window.ExitCodeWithin(kBound), 100u) << "the window was not asked to close";
  // Read as soon as the window's program has ended; the main program must outlive it, then end
  // with 0 within the bound.
  EXPECT_EQ(main_program.ExitCodeWithin(0), kStillActive)
      << "the main program was ended before the windows had their moment to close";
  EXPECT_EQ(main_program.ExitCodeWithin(kBound), 0u);
}

TEST_F(CloseProduct, AProgramAskedToCloseHasEndedWhenItReturns) {
  CopyFolder folder;
  // Its window goes at once; the program itself takes a while longer to end.
  Program window(folder, L"BwStopWindow.exe", L"slow-window VantorGlobewardClass 60");
  ASSERT_TRUE(stop_test::WaitForWindow(L"VantorGlobewardClass"));
  engine::CloseRunningProduct();
  // The window vanishes before its program does, so a routine that watched only the window would
  // return too early and leave this still active.
  EXPECT_EQ(window.ExitCodeWithin(0), 100u) << "returned before the program had ended";
}

TEST_F(CloseProduct, AProgramItEndedHasGoneWhenItReturns) {
  CopyFolder folder;
  Program main_program(folder, L"NvSafeMain.exe", L"sleep 60");
  Program tray(folder, L"NvSafeTray.exe", L"sleep 60");
  ASSERT_TRUE(main_program.started() && tray.started());
  engine::CloseRunningProduct();
  EXPECT_EQ(main_program.ExitCodeWithin(0), 0u) << "returned before the main program had gone";
  EXPECT_EQ(tray.ExitCodeWithin(0), 0u) << "returned before the tray program had gone";
}

// With a tray on this machine's tray pipe that closes the monitor window when it is asked
// to close the product's windows.
class CloseProductWithTray : public CloseProduct {
 protected:
  void SetUp() override {
    CloseProduct::SetUp();
    if (IsSkipped()) return;
    server_ =
        std::make_unique<ServerOnThread>(traytest::TrayProcessor(tray_), traytest::TrayPipePath());
    ASSERT_TRUE(server_->WaitUntilListening(kBound));
    trayipc::TrayClient::SetServerCheck(
        [](const std::wstring& image) { return base::EqualsNoCase(image, base::ModulePath()); });
    tray_->OnSendMsg2Users([] {
      if (HWND monitor = ::FindWindowW(L"VantorSafeMonClass", nullptr))
        ::PostMessageW(monitor, WM_CLOSE, 0, 0);
    });
  }
  void TearDown() override {
    if (trayipc::TrayClient::Exists()) trayipc::TrayClient::Close();
  }

  std::shared_ptr<traytest::RecordingTray> tray_ = std::make_shared<traytest::RecordingTray>();
  std::unique_ptr<ServerOnThread> server_;
};

TEST_F(CloseProductWithTray, AProgramWhoseWindowTheTrayClosedHasEndedWhenItReturns) {
  CopyFolder folder;
  // The monitor's window goes at once; its program takes a while longer to end.
  Program monitor(folder, L"BwStopWindow.exe", L"slow-window VantorSafeMonClass 60");
  ASSERT_TRUE(stop_test::WaitForWindow(L"VantorSafeMonClass"));
  engine::CloseRunningProduct();
  EXPECT_EQ(tray_->Count("SendMsg2Users"), 1u);
  EXPECT_EQ(monitor.ExitCodeWithin(0), 100u) << "returned before the monitor's program had ended";
}

TEST_F(CloseProduct, EndsThePatchToolBeforeAskingWindowsToClose) {
  CopyFolder folder;
  Program window(folder, L"BwStopWindow.exe", L"window VantorFEEDCLASSClass 60");
  ASSERT_TRUE(stop_test::WaitForWindow(L"VantorFEEDCLASSClass"));
  Program patch(folder, L"PatchUp.exe", L"sleep 60");
  ASSERT_TRUE(patch.started());
  CallOnThread close([] { engine::CloseRunningProduct(); });
  ASSERT_EQ(window.ExitCodeWithin(kBound), 100u);
  // The window's end is the marker: by then the patch tool must be gone, with no further wait
  // allowed.
  EXPECT_EQ(patch.ExitCodeWithin(0), 0u) << "the patch tool still ran when the windows closed";
}

TEST_F(CloseProduct, WithNothingOfTheProductRunningItEndsNothing) {
  CopyFolder folder;
  // Each name extends one the routine looks for, as PatchUpdate.exe does PatchUp.exe, so only a
  // match on the whole name spares them all.
  Program bystanders[] = {{folder, L"NvSafeMainHelper.exe", L"sleep 60"},
                          {folder, L"PatchUpdate.exe", L"sleep 60"},
                          {folder, L"NvSafeTray2.exe", L"sleep 60"}};
  for (const Program& bystander : bystanders) ASSERT_TRUE(bystander.started());
  engine::CloseRunningProduct();
  for (const Program& bystander : bystanders) EXPECT_EQ(bystander.ExitCodeWithin(0), kStillActive);
}

TEST_F(CloseProduct, OfTwoTrayProgramsOnlyTheLastListedIsEnded) {
  CopyFolder folder;
  Program first(folder, L"NvSafeTray.exe", L"sleep 60");
  Program second(folder, L"NvSafeTray.exe", L"sleep 60");
  ASSERT_TRUE(first.started() && second.started());
  // The snapshot need not list the two in the order they were started, so the ids decide which one
  // is expected to end.
  std::vector<DWORD> ids = stop_test::IdsInSnapshot(L"NvSafeTray.exe");
  ASSERT_EQ(ids.size(), 2u);
  engine::CloseRunningProduct();
  // If the last id is the first program's, that one must end and the second stay; otherwise the
  // other way round.
  const Program& last = ids.back() == first.id() ? first : second;
  const Program& other = ids.back() == first.id() ? second : first;
  EXPECT_EQ(last.ExitCodeWithin(0), 0u);
  EXPECT_EQ(other.ExitCodeWithin(0), kStillActive);
}

}  // namespace
