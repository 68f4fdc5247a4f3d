// The stand-in tray's library needs winsock2.h ahead of windows.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "engine/old_services.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/files.h"
#include "base/strings.h"
#include "stop_support.h"
#include "support/tray/fake_tray.h"
#include "support/test_service.h"
#include "support/waiting.h"
#include "system/process_control.h"
#include "trayipc/tray_client.h"

namespace {

using stop_test::CopyFolder;
using stop_test::Program;
using testing_support::TestService;
using testing_support::CallOnThread;
using traytest::RecordingTray;
using traytest::ServerOnThread;

constexpr DWORD kBound = testing_support::kEventBoundMs;
// The exit code of an active-defense program that the tray's service stop ended.
constexpr DWORD kStoppedByTheTray = 7;

// A running tray that records the requests, on this machine's real tray pipe.
class OldServices : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!stop_test::InPrivatePrefix()) GTEST_SKIP() << stop_test::kPrivatePrefixOnly;
    server_ =
        std::make_unique<ServerOnThread>(traytest::TrayProcessor(tray_), traytest::TrayPipePath());
    ASSERT_TRUE(server_->WaitUntilListening(kBound));
    // The stand-in tray serves from this very program.
    trayipc::TrayClient::SetServerCheck(
        [](const std::wstring& image) { return base::EqualsNoCase(image, base::ModulePath()); });
  }
  // The tray client lives for the whole process; each test starts without one.
  void TearDown() override {
    if (trayipc::TrayClient::Exists()) trayipc::TrayClient::Close();
  }

  std::shared_ptr<RecordingTray> tray_ = std::make_shared<RecordingTray>();
  std::unique_ptr<ServerOnThread> server_;
};

TEST_F(OldServices, AFreshInstallEndsTheOldServiceAndActiveDefenseWithoutAskingTheTray) {
  CopyFolder folder;
  TestService service(folder.path(), L"NvService", L"NvService.exe");
  ASSERT_TRUE(service.StartAndWait());
  Program defense(folder, L"NvActiveDefense.exe", L"sleep 60");
  ASSERT_TRUE(defense.started());
  engine::StopOldServices(false);
  EXPECT_FALSE(service.Exists());
  EXPECT_FALSE(system_info::WorkerProcessTable().Find(L"NvService.exe", nullptr));
  EXPECT_EQ(defense.ExitCodeWithin(kBound), 0u);
  EXPECT_EQ(tray_->Count("stopService"), 0u) << "a fresh install has no tray of its own to ask";
}

TEST_F(OldServices, EndsALeftOverServiceProgramWithoutItsService) {
  CopyFolder folder;
  Program leftover(folder, L"NvService.exe", L"sleep 60");
  ASSERT_TRUE(leftover.started());
  engine::StopOldServices(false);
  EXPECT_EQ(leftover.ExitCodeWithin(0), 0u);
}

TEST_F(OldServices, AnUpgradeLetsTheTrayStopActiveDefense) {
  CopyFolder folder;
  Program defense(folder, L"NvActiveDefense.exe", L"sleep 60");
  ASSERT_TRUE(defense.started());
  base::UniqueKernelHandle asked(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE asked_event = asked.get();
  tray_->OnStopService([asked_event] { ::SetEvent(asked_event); });
  CallOnThread tray_stop([&defense, asked_event] {
    if (::WaitForSingleObject(asked_event, kBound) != WAIT_OBJECT_0) return;
    // The service takes a moment to stop after the tray's request: that moment is what
    // the installer must grant before it ends the program itself.
    ::Sleep(1000);
    defense.EndWith(kStoppedByTheTray);
  });
  engine::StopOldServices(true);
  EXPECT_EQ(tray_->Count("stopService"), 1u);
  EXPECT_EQ(defense.ExitCodeWithin(kBound), kStoppedByTheTray)
      << "the installer ended active defense before the tray's stop could";
}

TEST_F(OldServices, AnUpgradeEndsActiveDefenseThatOutlastsTheTraysStop) {
  CopyFolder folder;
  Program defense(folder, L"NvActiveDefense.exe", L"sleep 60");
  ASSERT_TRUE(defense.started());
  engine::StopOldServices(true);
  EXPECT_EQ(tray_->Count("stopService"), 1u);
  EXPECT_EQ(defense.ExitCodeWithin(0), 0u);
}

// The close routine ends the tray before this step: the tray's stop then reaches no one,
// and the program is ended without waiting for a stop that nobody was asked to make.
TEST(OldServicesWithoutTray, AnUpgradeWithTheTrayGoneEndsActiveDefense) {
  if (!stop_test::InPrivatePrefix()) GTEST_SKIP() << stop_test::kPrivatePrefixOnly;
  CopyFolder folder;
  Program defense(folder, L"NvActiveDefense.exe", L"sleep 60");
  ASSERT_TRUE(defense.started());
  engine::StopOldServices(true);
  EXPECT_EQ(defense.ExitCodeWithin(0), 0u) << "active defense still ran, or was not ended";
  if (trayipc::TrayClient::Exists()) trayipc::TrayClient::Close();
}

TEST_F(OldServices, AnUpgradeAsksTheTrayEvenWithNothingRunning) {
  engine::StopOldServices(true);
  EXPECT_EQ(tray_->Count("stopService"), 1u);
}

}  // namespace
