// Where the work folder goes, and where a silent run's install folder follows it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/status_codes.h"
#include "engine/work_folder.h"

namespace {

// The folder ends in a backslash because the name is appended directly: the expected path is
// kTemp, kName and one more backslash.
const wchar_t kTemp[] = L"C:\\Temp\\";
const wchar_t kName[] = L"Tovren_install_x";

struct ChoiceCase {
  const char* what;
  int temp_answer;              // what the check says of the temporary folder
  std::set<wchar_t> usable;     // drive roots the check accepts
  // Zero allows all drive roots to be tried; a letter limits the search to that drive once the
  // temporary folder is refused.
  wchar_t only_drive;
  std::wstring path;
  int status;
  // Set only when a drive root was chosen; zero both for the temporary folder and for no folder at
  // all.
  wchar_t drive;
  std::vector<std::wstring> asked;  // every folder the check was asked about, in order
};

TEST(WorkFolderChoice, TemporaryFolderFirstThenDriveRoots) {
  const ChoiceCase cases[] = {
      {"temporary folder usable", 0, {L'D'}, 0, L"C:\\Temp\\Tovren_install_x\\", 0, 0,
       {L"C:\\Temp\\Tovren_install_x\\"}},
      {"first usable drive root", 108, {L'D', L'E'}, 0, L"D:\\Tovren_install_x\\", 0, L'D',
       {L"C:\\Temp\\Tovren_install_x\\", L"A:\\Tovren_install_x\\", L"B:\\Tovren_install_x\\",
        L"C:\\Tovren_install_x\\", L"D:\\Tovren_install_x\\"}},
      {"only the given folder's drive", 111, {L'D', L'E'}, L'E', L"E:\\Tovren_install_x\\", 0,
       L'E', {L"C:\\Temp\\Tovren_install_x\\", L"E:\\Tovren_install_x\\"}},
      {"the given folder's drive refuses: the temporary folder's answer", 111, {L'D'}, L'E',
       L"", 111, 0, {L"C:\\Temp\\Tovren_install_x\\", L"E:\\Tovren_install_x\\"}},
  };
  for (const ChoiceCase& c : cases) {
    std::vector<std::wstring> asked;
    auto check = [&](const std::wstring& path) {
      asked.push_back(path);
      if (path.compare(0, 3, L"C:\\") == 0 && path.size() > 3 && path[3] == L'T')
        return c.temp_answer;
      // A refused root answers with a different status than the 111 of the temporary folder in the
      // last row, so that row shows whose answer is handed back.
      return c.usable.count(path[0]) ? 0 : base::kStatusFolderNotWritable;
    };
    const engine::WorkFolder chosen = engine::ChooseWorkFolder(kTemp, kName, c.only_drive, check);
    EXPECT_EQ(chosen.path, c.path) << c.what;
    EXPECT_EQ(chosen.status, c.status) << c.what;
    EXPECT_EQ(chosen.drive, c.drive) << c.what;
    // Comparing the whole list also proves that the search stops at the first accepted folder: in
    // the second row E: is usable too but is not asked about after D:.
    EXPECT_EQ(asked, c.asked) << c.what;
  }
}

TEST(WorkFolderChoice, NoUsableFolderAnywhere) {
  int asked = 0;
  auto refuse = [&](const std::wstring&) {
    ++asked;
    return base::kStatusNotFixedLocalDisk;
  };
  const engine::WorkFolder with_temp = engine::ChooseWorkFolder(kTemp, kName, 0, refuse);
  EXPECT_EQ(with_temp.path, L"");
  EXPECT_EQ(with_temp.status, base::kStatusNotFixedLocalDisk);
  // One question for the temporary folder and 26 for the drive letters make 27.
  EXPECT_EQ(asked, 27) << "the temporary folder and A: to Z:";
  // With no temporary folder there is no answer of its own to hand back, so the status is
  // kStatusNoWorkFolder, although the roots were refused with kStatusNotFixedLocalDisk.
  const engine::WorkFolder without_temp = engine::ChooseWorkFolder(L"", kName, 0, refuse);
  EXPECT_EQ(without_temp.status, base::kStatusNoWorkFolder);
}

struct FollowCase {
  const char* what;
  bool installed;
  bool given;
  const wchar_t* install_dir;
  // The drive as ChooseWorkFolder reports it; zero means that no drive root was taken, so there is
  // no drive to follow.
  wchar_t work_drive;
  const wchar_t* expected;
};

// Following changes the drive letter and nothing else: C:\Program Files\Tovren\Brightwall with
// work drive D becomes the same path on D:. An installed product or a folder given by the caller
// blocks this, and an empty folder stays empty instead of becoming a bare drive.
TEST(WorkFolderChoice, OnlyANewUnplacedProductFollowsTheWorkFolder) {
  const FollowCase cases[] = {
      {"new product, default folder", false, false, L"C:\\Program Files\\Tovren\\Brightwall", L'D',
       L"D:\\Program Files\\Tovren\\Brightwall"},
      {"work folder under the temporary folder", false, false, L"C:\\Tovren\\Brightwall", 0,
       L"C:\\Tovren\\Brightwall"},
      {"installed product keeps its folder", true, false, L"C:\\Tovren\\Brightwall", L'D',
       L"C:\\Tovren\\Brightwall"},
      {"the caller's folder stays", false, true, L"E:\\Apps\\Brightwall", L'E',
       L"E:\\Apps\\Brightwall"},
      {"no folder", false, false, L"", L'D', L""},
  };
  for (const FollowCase& c : cases) {
    engine::WorkFolder work;
    // Path and status keep their defaults, since the expected folder depends on the drive alone.
    work.drive = c.work_drive;
    EXPECT_EQ(engine::InstallFolderBesideWorkFolder(c.install_dir, c.installed, c.given, work),
              c.expected)
        << c.what;
  }
}

}  // namespace
