// What a later run removes of what earlier runs left: the names each maker gives and
// nothing else, never a folder another run holds, never its own.
#include "engine/leftovers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/staging_folder.h"
#include "base/files.h"
#include "base/scoped_handle.h"
#include "engine/install_proc.h"
#include "engine/temp_name.h"
#include "support/scratch_folder.h"
#include "system/protected_folder.h"

namespace {

using testing_support::ScratchFolder;

TEST(LeftoverNames, TheMakersNamesAreRecognised) {
  EXPECT_TRUE(engine::IsWorkFolderName(engine::WorkFolderName()));
  EXPECT_TRUE(engine::IsStagingFolderName(app::StagingFolderName()));
  ScratchFolder scratch;
  const std::wstring aside = engine::MakeTempName(scratch.path());
  ASSERT_FALSE(aside.empty());
  EXPECT_TRUE(engine::IsMovedAsideFileName(base::FileNameOf(aside))) << aside.c_str();
  // A staged replacement waits for the next boot: it is never a leftover.
  const std::wstring staged = engine::MakeStagingName(scratch.path());
  EXPECT_FALSE(engine::IsMovedAsideFileName(base::FileNameOf(staged)));
}

struct NameCase {
  bool (*matches)(const std::wstring&);
  const wchar_t* name;
  bool expected;
};

class LeftoverNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(LeftoverNameTest, OnlyTheExactForm) {
  EXPECT_EQ(GetParam().matches(GetParam().name), GetParam().expected)
      << testing::PrintToString(std::wstring(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Names, LeftoverNameTest,
    testing::Values(
        NameCase{engine::IsWorkFolderName, L"Tovren_install_20261219000951_123456", true},
        NameCase{engine::IsWorkFolderName, L"tovren_INSTALL_20261219000951_-2147483648", true},
        NameCase{engine::IsWorkFolderName, L"Tovren_install_2026121900095_123", false},
        NameCase{engine::IsWorkFolderName, L"Tovren_install_20261219000951_", false},
        NameCase{engine::IsWorkFolderName, L"Tovren_install_20261219000951_12345678901", false},
        NameCase{engine::IsWorkFolderName, L"Tovren_install_20261219000951_12.old", false},
        NameCase{engine::IsWorkFolderName, L"Tovren_installer_20261219000951_12", false},
        NameCase{engine::IsStagingFolderName, L"1766102991_00123456_base", true},
        NameCase{engine::IsStagingFolderName, L"1766102991_-0012345_base", true},
        NameCase{engine::IsStagingFolderName, L"1766102991_2147483647_BASE", true},
        NameCase{engine::IsStagingFolderName, L"1766102991_0012345_base", false},
        NameCase{engine::IsStagingFolderName, L"1766102991_00123456_base2", false},
        NameCase{engine::IsStagingFolderName, L"my_1766102991_00123456_base", false},
        NameCase{engine::IsStagingFolderName, L"17661029910_00123456_base", false},
        NameCase{engine::IsMovedAsideFileName, L"Tov1.tmp", true},
        NameCase{engine::IsMovedAsideFileName, L"tovA3f9.TMP", true},
        NameCase{engine::IsMovedAsideFileName, L"Tov.tmp", false},
        NameCase{engine::IsMovedAsideFileName, L"Tov12345.tmp", false},
        NameCase{engine::IsMovedAsideFileName, L"TovG1.tmp", false},
        NameCase{engine::IsMovedAsideFileName, L"Tvn12.tmp", false},
        NameCase{engine::IsMovedAsideFileName, L"Tov12.tmp.bak", false}));

bool Has(const std::vector<std::wstring>& paths, const std::wstring& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

TEST(RemoveLeftovers, RemovesWhatEarlierRunsLeftAndNothingElse) {
  ScratchFolder scratch;
  const std::wstring temp = scratch.With(L"temp");
  const std::wstring data = scratch.With(L"data");
  const std::wstring product = scratch.With(L"product");
  const auto in = [](const std::wstring& folder, const wchar_t* name) {
    return base::JoinPath(folder, name);
  };
  // Removed.
  const std::wstring killed_run = in(temp, L"Tovren_install_20261219000951_123456");
  scratch.WriteFile(L"temp\\Tovren_install_20261219000951_123456\\temp_files\\a\\b.bin", "x");
  scratch.WriteFile(L"temp\\Tovren_install_20261219000951_123456\\temp.7z", "7z");
  const std::wstring old_staging = in(temp, L"1766102991_00123456_base");
  scratch.WriteFile(L"temp\\1766102991_00123456_base\\Tovrenbase.dll", "MZ");
  const std::wstring fallback_staging = in(data, L"1766102992_00000001_base");
  scratch.WriteFile(L"data\\1766102992_00000001_base\\Tovrenbase.dll", "MZ");
  const std::wstring moved = scratch.WriteFile(L"product\\Tov1A.tmp", "old");
  const std::wstring moved_deeper = scratch.WriteFile(L"product\\safemon\\tov3f.TMP", "old");
  // Kept, and said so.
  const std::wstring foreign = in(temp, L"1766102993_00123456_base");
  scratch.WriteFile(L"temp\\1766102993_00123456_base\\Tovrenbase.dll", "MZ");
  scratch.WriteFile(L"temp\\1766102993_00123456_base\\notes.txt", "mine");
  const std::wstring other_run = in(temp, L"Tovren_install_20261219000952_7");
  scratch.WriteFile(L"temp\\Tovren_install_20261219000952_7\\temp.7z", "7z");
  base::UniqueFileHandle other_run_hold = system_info::HoldRunFolder(other_run);
  ASSERT_TRUE(other_run_hold.valid());
  const std::wstring busy = scratch.WriteFile(L"product\\Tov2B.tmp", "loaded");
  base::UniqueFileHandle busy_hold(::CreateFileW(busy.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                 nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(busy_hold.valid());
  // Left alone without a word: not of the installer's making, or this run's own.
  const std::wstring own = in(temp, L"1766102994_00123456_base");
  scratch.WriteFile(L"temp\\1766102994_00123456_base\\Tovrenbase.dll", "MZ");
  const std::vector<std::wstring> untouched = {
      scratch.WriteFile(L"temp\\Tovren_install_x\\f", "x"),
      scratch.WriteFile(L"temp\\Tovren_install_20261219000953_9", "a file, no folder"),
      scratch.WriteFile(L"temp\\1766102995_00123456_base2\\Tovrenbase.dll", "MZ"),
      scratch.WriteFile(L"product\\Tvn12.tmp", "waits for the next boot"),
      scratch.WriteFile(L"product\\NvSafeMain.exe", "MZ"),
      scratch.WriteFile(L"product\\TovG1.tmp", "x"),
      // Moved-aside names count only in the product's folder.
      scratch.WriteFile(L"temp\\Tov3C.tmp", "x"),
  };

  engine::RunPlaces places;
  places.temp_folder = temp + L"\\";
  places.common_app_data = data;
  places.install_folder = product;
  const engine::LeftoverOutcome outcome =
      engine::RemoveLeftovers(engine::LeftoverRoots(places), {own + L"\\"});

  for (const std::wstring& gone : {killed_run, old_staging, fallback_staging, moved, moved_deeper}) {
    EXPECT_FALSE(base::PathExists(gone)) << testing::PrintToString(gone);
    EXPECT_TRUE(Has(outcome.removed, gone)) << testing::PrintToString(gone);
  }
  for (const std::wstring& kept : {foreign, other_run, busy}) {
    EXPECT_TRUE(base::PathExists(kept)) << testing::PrintToString(kept);
    EXPECT_TRUE(Has(outcome.kept, kept)) << testing::PrintToString(kept);
  }
  EXPECT_TRUE(base::IsFile(base::JoinPath(other_run, L"temp.7z")));
  EXPECT_TRUE(base::IsFile(base::JoinPath(own, L"Tovrenbase.dll")));
  EXPECT_FALSE(Has(outcome.kept, own));
  for (const std::wstring& path : untouched) EXPECT_TRUE(base::IsFile(path)) << testing::PrintToString(path);
  EXPECT_EQ(outcome.removed.size(), 5u);
  EXPECT_EQ(outcome.kept.size(), 3u);
}

TEST(RemoveLeftovers, MissingPlacesAreNoRoots) {
  engine::RunPlaces places;
  places.install_folder = L"C:\\nowhere\\at\\all";
  EXPECT_EQ(engine::LeftoverRoots(places).size(), 1u);
  const engine::LeftoverOutcome outcome =
      engine::RemoveLeftovers(engine::LeftoverRoots(places), {});
  EXPECT_TRUE(outcome.removed.empty() && outcome.kept.empty());
}

}  // namespace
