#include "engine/close_product.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "stop_support.h"
#include "system/process_control.h"
#include "trayipc/tray_requests.h"

namespace {

using stop_test::CopyFolder;
using stop_test::Program;

class CloseProduct : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!stop_test::InPrivatePrefix()) GTEST_SKIP() << "needs a display and its own prefix";
  }

  // The close routine's own waits: its time less what the tray request takes when there
  // is no tray to answer.
  static DWORD OwnWaitOfClose() {
    DWORD start = ::GetTickCount();
    trayipc::AskTrayToCloseWindows();
    const DWORD tray = ::GetTickCount() - start;
    start = ::GetTickCount();
    engine::CloseRunningProduct();
    const DWORD elapsed = ::GetTickCount() - start;
    return elapsed > tray ? elapsed - tray : 0;
  }
};

struct WindowCase {
  const wchar_t* window_class;
  DWORD exit_code;  // 100 + the lParam of its WM_CLOSE
};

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
    windows.push_back(std::make_unique<Program>(
        folder, L"BwStopWindow.exe", std::wstring(L"window ") + c.window_class + L" 60"));
    ASSERT_TRUE(stop_test::WaitForWindow(c.window_class, 10000));
  }
  Program monitor(folder, L"BwStopMonitor.exe", L"monitor 60");
  ASSERT_TRUE(stop_test::WaitForWindow(L"VantorSafeMonClass", 10000));
  ASSERT_EQ(monitor.ExitCodeWithin(500), static_cast<DWORD>(STILL_ACTIVE)) << "icon not added";
  Program patch(folder, L"PatchUp.exe", L"sleep 60");
  Program main_program(folder, L"NvSafeMain.exe", L"sleep 60");
  Program tray(folder, L"nvsafetray.exe", L"sleep 60");
  Program bystander(folder, L"NvSafeMainHelper.exe", L"sleep 60");

  const DWORD elapsed = OwnWaitOfClose();

  for (size_t i = 0; i < windows.size(); ++i)
    EXPECT_EQ(windows[i]->ExitCodeWithin(2000), kWindows[i].exit_code) << i;
  EXPECT_EQ(monitor.ExitCodeWithin(3000), 50u) << "the monitor's icon should be gone";
  EXPECT_EQ(patch.ExitCodeWithin(0), 0u);
  EXPECT_EQ(main_program.ExitCodeWithin(0), 0u);
  EXPECT_EQ(tray.ExitCodeWithin(0), 0u);
  EXPECT_EQ(bystander.ExitCodeWithin(0), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_GE(elapsed, 3000u) << "1 s after the close requests, 2 s after ending programs";
  EXPECT_LT(elapsed, 7000u);
}

TEST_F(CloseProduct, WithNothingRunningItWaitsOnlyTheFirstSecond) {
  const DWORD elapsed = OwnWaitOfClose();
  EXPECT_GE(elapsed, 900u);
  EXPECT_LT(elapsed, 2000u);
}

TEST_F(CloseProduct, EndingThePatchToolAloneAddsNoWait) {
  CopyFolder folder;
  Program patch(folder, L"PatchUp.exe", L"sleep 60");
  const DWORD elapsed = OwnWaitOfClose();
  EXPECT_EQ(patch.ExitCodeWithin(0), 0u);
  EXPECT_LT(elapsed, 2000u);
}

TEST_F(CloseProduct, OfTwoTrayProgramsOnlyTheLastListedIsEnded) {
  CopyFolder folder;
  Program first(folder, L"NvSafeTray.exe", L"sleep 60");
  Program second(folder, L"NvSafeTray.exe", L"sleep 60");
  std::vector<DWORD> ids = stop_test::IdsInSnapshot(L"NvSafeTray.exe");
  ASSERT_EQ(ids.size(), 2u);
  engine::CloseRunningProduct();
  const Program& last = ids.back() == first.id() ? first : second;
  const Program& other = ids.back() == first.id() ? second : first;
  EXPECT_EQ(last.ExitCodeWithin(0), 0u);
  EXPECT_EQ(other.ExitCodeWithin(0), static_cast<DWORD>(STILL_ACTIVE));
}

}  // namespace
