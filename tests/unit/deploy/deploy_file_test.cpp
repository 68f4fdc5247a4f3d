/*
 * Runs engine::DeployFile on real files in a scratch folder, one table row per situation, and
 * checks the return value, the target's content, two run flags and the pairs the call added to the
 * pending rename list. A row's target is put in its starting state first and made busy after that,
 * because a held or loaded file could no longer be prepared. The run flags and the pending list
 * outlive a test, so the fixture clears the flags on both sides and a guard restores the list. The
 * tests outside the table cover the names used for files set aside or staged.
 */
#include "engine/deploy_file.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/scoped_handle.h"
#include "base/strings.h"
#include "deploy/pending_list.h"
#include "engine/run_flags.h"
#include "engine/temp_name.h"
#include "system/boot_deletion.h"
#include "support/file_scratch.h"

namespace {

using file_test::ReadText;
using file_test::WriteText;

// kLoaded maps the target as a module, which Windows lets be renamed but not overwritten. kHeld
// opens it without sharing write or delete, so it can be neither written nor renamed. That
// difference decides between moving aside and waiting for the boot.
enum class Busy { kIdle, kLoaded, kHeld, kReadOnly };
// kModule is a copy of a real system DLL, because LoadLibraryW would refuse the short texts used
// for the other states.
enum class Initial { kMissing, kOld, kNew, kModule };
// The pending list knows two kinds of pair: an empty target means delete the source, a filled one
// means move the source there.
enum class Scheduled { kNothing, kOldDeletedAtBoot, kReplacedAtBoot };

struct DeployCase {
  const char* name;
  const wchar_t* target;
  Initial initial;
  Busy busy;
  bool source_present;
  // The source exists but is open with no sharing, so a further attempt to open it for reading
  // fails.
  bool source_locked;
  bool result;
  // When false, the target must still read exactly as it did just before the call.
  bool target_has_new_content;
  Scheduled scheduled;
  bool restart_needed;
  bool main_replace_pending;
};

const char kNew[] = "new content of the file";
const char kOld[] = "the old file";

// Rows that differ in one column show what decides the outcome. A loaded app.dll is moved aside,
// so the new file is in place at once and one deletion is listed; a loaded SafeMon.dll keeps its
// bytes, gets one replacement at boot and leaves restart_needed false.
const DeployCase kCases[] = {
    {"NewFile", L"app.dll", Initial::kMissing, Busy::kIdle, true, false, true, true,
     Scheduled::kNothing, false, false},
    {"IdleFileReplaced", L"app.dll", Initial::kOld, Busy::kIdle, true, false, true, true,
     Scheduled::kNothing, false, false},
    {"IdleBootOnlyModuleReplacedNow", L"safemon.dll", Initial::kOld, Busy::kIdle, true, false, true,
     true, Scheduled::kNothing, false, false},
    {"LoadedModuleMovedAside", L"app.dll", Initial::kModule, Busy::kLoaded, true, false, true, true,
     Scheduled::kOldDeletedAtBoot, false, false},
    {"HeldFileReplacedAtBoot", L"app.dll", Initial::kOld, Busy::kHeld, true, false, true, false,
     Scheduled::kReplacedAtBoot, true, false},
    {"HeldFileWithNewContentNeedsOnlyRestart", L"app.dll", Initial::kNew, Busy::kHeld, true, false,
     true, true, Scheduled::kNothing, true, false},
    {"HeldMainProgramRaisesBothFlags", L"NvSafeMain.exe", Initial::kOld, Busy::kHeld, true, false,
     true, false, Scheduled::kReplacedAtBoot, true, true},
    {"HeldBootOnlyModuleNoRestartFlag", L"safemon.dll", Initial::kOld, Busy::kHeld, true, false,
     true, false, Scheduled::kReplacedAtBoot, false, false},
    {"LoadedBootOnlyModuleNotMovedAside", L"SafeMon.dll", Initial::kModule, Busy::kLoaded, true,
     false, true, false, Scheduled::kReplacedAtBoot, false, false},
    {"HeldDiskGuard64IsBootOnly", L"TovrenUDiskGuard64.dll", Initial::kOld, Busy::kHeld, true,
     false, true, false, Scheduled::kReplacedAtBoot, false, false},
    {"MissingSourceFails", L"app.dll", Initial::kOld, Busy::kIdle, false, false, false, false,
     Scheduled::kNothing, false, false},
    {"UnreadableSourceIsNotReportedAsDone", L"app.dll", Initial::kMissing, Busy::kIdle, true, true,
     false, false, Scheduled::kNothing, false, false},
    // A copy that cannot be made in full (here: the source cannot be read; in the field:
    // the disk filled) leaves the old file as it was, not deleted or cut short.
    {"FailedCopyKeepsTheOldFile", L"app.dll", Initial::kOld, Busy::kIdle, true, true, false, false,
     Scheduled::kNothing, false, false},
    {"ReadOnlyFileReplaced", L"app.dll", Initial::kOld, Busy::kReadOnly, true, false, true, true,
     Scheduled::kNothing, false, false},
};

class DeployFileTest : public testing::TestWithParam<DeployCase> {
 protected:
  // Runs before each row. Clearing the flags matters because a value left by an earlier row would
  // pass for one set by this call.
  void SetUp() override {
    engine::Flags().restart_needed = false;
    engine::Flags().main_replace_pending = false;
    // Stands for an install folder only administrators change (below program files).
    system_info::TrustFolderForBootDeletion(folder_.With(L"product"));
  }
  void TearDown() override {
    engine::Flags().restart_needed = false;
    engine::Flags().main_replace_pending = false;
    system_info::ForgetTrustedFoldersForTest();
  }

  // Built before SetUp and destroyed after TearDown and after folder_, so the list is saved before
  // the row can touch it and put back last.
  deploy_test::PendingListGuard guard_;
  testing_support::ScratchFolder folder_;
};

// Pending list entries are NT paths. The prefix is four characters long, which is why the checks
// below use substr(4) to get back to an ordinary path.
std::wstring NtPath(const std::wstring& path) { return L"\\??\\" + path; }

// Moved-aside old files are "Tov*.tmp", new files staged for the next boot "Tvn*.tmp".
bool IsStagedName(const std::wstring& nt_path, const std::wstring& folder, const wchar_t* scheme) {
  const std::wstring prefix = base::ToLower(NtPath(folder) + L"\\" + scheme);
  const std::wstring lower = base::ToLower(nt_path);
  // The length test comes before the subtraction, which would wrap around for a name shorter than
  // four characters.
  return lower.compare(0, prefix.size(), prefix) == 0 && lower.size() > 4 &&
         lower.compare(lower.size() - 4, 4, L".tmp") == 0;
}

TEST_P(DeployFileTest, Deploys) {
  const DeployCase& c = GetParam();
  const std::wstring source = folder_.With(L"payload\\file.bin");
  const std::wstring target = folder_.With(std::wstring(L"product\\sub\\") + c.target);
  const std::wstring target_folder = base::FolderOf(target);
  if (c.source_present) {
    ::CreateDirectoryW((folder_.With(L"payload")).c_str(), nullptr);
    WriteText(source, kNew);
  }
  // With kMissing neither product nor product\sub is made here, so the NewFile row also requires
  // DeployFile to create the folders on the way.
  if (c.initial != Initial::kMissing) {
    ::CreateDirectoryW((folder_.With(L"product")).c_str(), nullptr);
    ::CreateDirectoryW(target_folder.c_str(), nullptr);
  }
  std::string module_bytes;
  switch (c.initial) {
    case Initial::kMissing:
      break;
    case Initial::kOld:
      WriteText(target, kOld);
      break;
    case Initial::kNew:
      WriteText(target, kNew);
      break;
    case Initial::kModule: {
      wchar_t system[MAX_PATH] = {};
      ::GetSystemDirectoryW(system, MAX_PATH);
      ASSERT_TRUE(
          ::CopyFileW(base::JoinPath(system, L"version.dll").c_str(), target.c_str(), FALSE));
      // Kept to prove later that the file moved aside is this very image and not a fresh copy.
      module_bytes = ReadText(target);
      break;
    }
  }
  const std::string before_content = ReadText(target);

  // Declared at function level so that the locks last through the call and the checks; closing
  // them earlier would turn a busy row into an idle one.
  base::UniqueModule module;
  base::UniqueFileHandle holder, source_lock;
  if (c.busy == Busy::kLoaded) {
    module.reset(::LoadLibraryW(target.c_str()));
    ASSERT_TRUE(module.valid());
  }
  if (c.busy == Busy::kHeld) {
    // Sharing read alone refuses writers, renames and deletion, yet ReadText can still look at the
    // target afterwards.
    holder.reset(::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.valid());
  }
  if (c.busy == Busy::kReadOnly) {
    ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  }
  if (c.source_locked) {
    source_lock.reset(::CreateFileW(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(source_lock.valid());
  }

  // The machine may already have entries waiting for the boot. Comparing a snapshot from before
  // with one from after leaves just those this call added.
  const auto pending_before = deploy_test::ReadPendingList();
  EXPECT_EQ(engine::DeployFile(source, target), c.result);
  const auto added = deploy_test::AddedPairs(pending_before, deploy_test::ReadPendingList());

  if (c.target_has_new_content) {
    EXPECT_EQ(ReadText(target), kNew);
  } else {
    EXPECT_EQ(ReadText(target), before_content);
  }
  EXPECT_EQ(engine::Flags().restart_needed, c.restart_needed);
  EXPECT_EQ(engine::Flags().main_replace_pending, c.main_replace_pending);

  switch (c.scheduled) {
    case Scheduled::kNothing:
      // The message is evaluated only when the expectation fails, so front() is not reached on an
      // empty list.
      EXPECT_TRUE(added.empty()) << base::WideToUtf8(added.front().source);
      break;
    case Scheduled::kOldDeletedAtBoot: {
      // An assertion rather than an expectation, since added[0] is read right after it.
      ASSERT_EQ(added.size(), 1u);
      EXPECT_TRUE(IsStagedName(added[0].source, target_folder, L"tov"))
          << base::WideToUtf8(added[0].source);
      EXPECT_EQ(added[0].target, L"");
      // The old image lives on under the temporary name until its users end.
      EXPECT_EQ(ReadText(added[0].source.substr(4)), module_bytes);
      break;
    }
    case Scheduled::kReplacedAtBoot: {
      ASSERT_EQ(added.size(), 1u);
      EXPECT_TRUE(IsStagedName(added[0].source, target_folder, L"tvn"))
          << base::WideToUtf8(added[0].source);
      // A replacing move is listed with an exclamation mark before the target path. It has to go
      // before the comparison with NtPath(target).
      std::wstring replaced = added[0].target;
      if (!replaced.empty() && replaced[0] == L'!') replaced.erase(0, 1);  // "replace existing"
      EXPECT_TRUE(base::EqualsNoCase(replaced, NtPath(target))) << base::WideToUtf8(replaced);
      EXPECT_EQ(ReadText(added[0].source.substr(4)), kNew);
      break;
    }
  }
  // Nothing but the target and scheduled names may be left in the folder.
  size_t expected_files = (base::PathExists(target) ? 1 : 0) + added.size();
  // The 2 stands for the "." and ".." entries in the listing. A held target with a staged
  // replacement gives 1 + 1 = 2 expected files, so the listing must have 4 entries; a forgotten
  // temporary file would make it 5.
  EXPECT_EQ(file_test::ListFiles(target_folder, L"*.*").size() - 2, expected_files);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeployFileTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DeployCase>& info) {
                           return std::string(info.param.name);
                         });

// The folder part alone does not count: safemon\safemon.exe is refused although its folder is
// called safemon, while SAFEMON.DLL matches in capitals.
TEST(DeployFileModules, BootOnlyNamesMatchAsLowerCaseSubstrings) {
  EXPECT_TRUE(engine::IsBootOnlyModule(L"C:\\P\\SAFEMON.DLL"));
  EXPECT_TRUE(engine::IsBootOnlyModule(L"C:\\P\\safemon\\TovrenUDiskGuard.dll"));
  EXPECT_TRUE(engine::IsBootOnlyModule(L"C:\\P\\TovrenUDiskGuard64.dll"));
  EXPECT_FALSE(engine::IsBootOnlyModule(L"C:\\P\\safemon\\safemon.exe"));
  EXPECT_FALSE(engine::IsBootOnlyModule(L"C:\\P\\NvSafeMain.exe"));
}

}  // namespace

// The name a moved-aside file had stays listed for deletion at the next boot even when
// its file is moved back (the new copy did not arrive). The file staged for the boot-time
// replacement must never take that name, or the boot would delete it before moving it.
TEST(DeployFileNames, StagedNameNeverTakesAMovedAsideName) {
  testing_support::ScratchFolder folder;
  ::CreateDirectoryW(folder.path().c_str(), nullptr);
  // No file is created under either name, so looking at the disk could not keep them apart. The
  // prefix checks show that the separation comes from the naming schemes and not from luck within
  // fifty rounds.
  for (int round = 0; round < 50; ++round) {
    const std::wstring aside = engine::MakeTempName(folder.path());
    ASSERT_FALSE(aside.empty());
    ASSERT_FALSE(base::PathExists(aside)) << "only the name is reserved";
    const std::wstring staged = engine::MakeStagingName(folder.path());
    ASSERT_FALSE(staged.empty());
    EXPECT_FALSE(base::EqualsNoCase(aside, staged)) << base::WideToUtf8(staged);
    EXPECT_TRUE(IsStagedName(NtPath(aside), folder.path(), L"tov")) << base::WideToUtf8(aside);
    EXPECT_TRUE(IsStagedName(NtPath(staged), folder.path(), L"tvn")) << base::WideToUtf8(staged);
  }
}

// In an install folder users may change (a folder the caller chose on another drive), the
// moved-aside old file is left where it is rather than deleted by SYSTEM at the next boot.
TEST(DeployFileNames, MovedAsideFileInAFolderUsersMayChangeIsNotDeletedAtBoot) {
  deploy_test::PendingListGuard guard;
  testing_support::ScratchFolder folder;  // below the user's temporary folder: not trusted
  const std::wstring source = folder.With(L"new.dll");
  const std::wstring target = folder.With(L"product\\app.dll");
  ::CreateDirectoryW(folder.With(L"product").c_str(), nullptr);
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_TRUE(::CopyFileW(base::JoinPath(system, L"version.dll").c_str(), target.c_str(), FALSE));
  WriteText(source, kNew);
  // Loading the target forces the move aside, the path that in a trusted folder would list a
  // deletion.
  base::UniqueModule loaded(::LoadLibraryW(target.c_str()));
  ASSERT_TRUE(loaded.valid());
  const auto before = deploy_test::ReadPendingList();
  EXPECT_TRUE(engine::DeployFile(source, target));
  EXPECT_EQ(ReadText(target), kNew);
  EXPECT_TRUE(deploy_test::AddedPairs(before, deploy_test::ReadPendingList()).empty());
  // This test has no fixture to clear the flag, so it does so itself to keep it from reaching
  // later tests.
  engine::Flags().restart_needed = false;
}
