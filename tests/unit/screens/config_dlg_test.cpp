// The options panel in a real owner window, with the picker, the drives and the message box
// answered by the test: which picked folders it takes, what it tells the user, the space
// line and the disk state the main window reads before installing.
#include "ui/screens/config_dlg.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "data/lang_config.h"
#include "ui/screens/space_line.h"

namespace {

// Binary units, in which the space line counts. The minimum free space in the disk tests is a
// plain byte count, 300000000, which is about 286 of these megabytes.
constexpr ULONGLONG kMiB = 1024ull * 1024ull;
constexpr ULONGLONG kGiB = kMiB * 1024ull;

// The defaults describe a drive that passes the disk check, so a test changes only what should be
// refused. The order of the fields is relied on by the brace lists below: type, free, total, bus.
struct FakeDrive {
  UINT type = DRIVE_FIXED;
  ULONGLONG free_bytes = 20 * kGiB;
  ULONGLONG total_bytes = 100 * kGiB;
  DWORD bus = 0;  // BusTypeUnknown
};

// Taken at the moment the panel asks for a message box; panel_enabled therefore tells whether the
// panel still accepted input while the box would have been open.
struct Message {
  HWND owner;
  std::wstring key;
  bool panel_enabled;
};

// The drives, the picker's answers and the message boxes of one test.
class FakeSystem {
 public:
  // Keyed by capital letter. The services look here on each call, so a test can change a drive
  // after the panel has been opened.
  std::map<wchar_t, FakeDrive> drives;
  // Answers for the picker, used up from the front. A nullopt entry stands for a cancelled dialog.
  std::deque<std::optional<std::wstring>> picks;
  std::vector<Message> messages;
  std::vector<HWND> picker_owners;
  // Set once the panel's window exists. While it is null, a message is recorded with panel_enabled
  // false.
  HWND panel = nullptr;

  // The functions capture this object by pointer, so it has to outlive the panel that receives
  // them.
  ui::ConfigDlgServices Services() {
    ui::ConfigDlgServices services;
    services.pick_folder = [this](HWND owner, const std::wstring&) {
      picker_owners.push_back(owner);
      std::optional<std::wstring> pick;
      // With no answer queued the picker behaves as if the user had cancelled.
      if (!picks.empty()) {
        pick = picks.front();
        picks.pop_front();
      }
      return pick;
    };
    services.drive.drive_type = [this](wchar_t letter) -> UINT {
      auto found = drives.find(letter);
      // The same answer GetDriveTypeW gives for a root that doesn't exist.
      return found == drives.end() ? DRIVE_NO_ROOT_DIR : found->second.type;
    };
    services.drive.free_bytes = [this](wchar_t letter) -> std::optional<ULONGLONG> {
      auto found = drives.find(letter);
      if (found == drives.end()) return std::nullopt;
      return found->second.free_bytes;
    };
    services.drive.bus_type = [this](wchar_t letter) -> std::optional<DWORD> {
      auto found = drives.find(letter);
      if (found == drives.end()) return std::nullopt;
      return found->second.bus;
    };
    services.total_bytes = [this](wchar_t letter) -> std::optional<ULONGLONG> {
      auto found = drives.find(letter);
      if (found == drives.end()) return std::nullopt;
      return found->second.total_bytes;
    };
    // A fixed folder on C keeps the tests independent of the machine's own program folder; SetUp
    // provides the matching fake drive.
    services.default_folder = [] { return std::wstring(L"C:\\Program Files\\Tovren\\Brightwall"); };
    services.show_message = [this](HWND owner, const std::wstring& key) {
      messages.push_back({owner, key, panel && ::IsWindowEnabled(panel) != FALSE});
    };
    return services;
  }
};

std::wstring TempFolder() {
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring folder = temp;
  // GetTempPathW ends its result with a backslash. It is dropped here because the callers add
  // their own separator.
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// A folder that exists, made for the test and removed after it.
class ScratchDir {
 public:
  // The process ID in the name keeps test runs that go on at the same time out of each other's
  // folders.
  explicit ScratchDir(const std::wstring& name)
      : path_(TempFolder() + L"\\bw_panel_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
              name) {
    ::CreateDirectoryW(path_.c_str(), nullptr);
  }
  // RemoveDirectoryW deletes only an empty folder, so a test that creates something inside must
  // remove it before this destructor runs.
  ~ScratchDir() { ::RemoveDirectoryW(path_.c_str()); }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

class ConfigDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration is shared by the whole process. What a test sets there lasts beyond it, so
    // the values the panel reads are put back here before each test.
    data::CLangConfig& config = data::LangConfig();
    config.installed = false;
    config.install_dir.clear();
    config.texts[L"inst_text"] = L"Install Folder:";
    config.texts[L"disk_text"] = L"%.01fGB / %.01fGB";
    config.texts[L"disk_text2"] = L"%.01fMB / %.01fGB";
    // If the temporary folder is on C as well, the second assignment just writes the same entry
    // again.
    system_.drives[L'C'] = FakeDrive{};
    // The drive of the temporary folder, where the picked folders are made.
    system_.drives[static_cast<wchar_t>(::towupper(TempFolder()[0]))] = FakeDrive{};
    // A plain STATIC popup will do as the owner. Its position and size matter, because the
    // unfolding test derives the panel's expected place from them.
    main_ = ::CreateWindowExW(0, L"STATIC", L"main", WS_POPUP | WS_VISIBLE, 100, 50, 552, 434,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    // The panel goes first. Its window is owned by main_, and destroying an owner also destroys
    // the windows it owns, which would pull the window away from a panel object that is still
    // alive.
    panel_.reset();
    ::DestroyWindow(main_);
  }

  // Builds the panel from what the configuration and the drives hold at this moment, so a test has
  // to set them beforehand. A second call replaces the panel, and references from the earlier call
  // are then invalid.
  ui::CConfigDlg& Open() {
    panel_ = std::make_unique<ui::CConfigDlg>(system_.Services());
    system_.panel = panel_->CreatePanel(main_);
    EXPECT_NE(system_.panel, nullptr);
    return *panel_;
  }

  // Comparing the whole list checks the number and order of the messages as well as their keys.
  std::vector<std::wstring> MessageKeys() const {
    std::vector<std::wstring> keys;
    for (const Message& message : system_.messages) keys.push_back(message.key);
    return keys;
  }

  // Declared before panel_, so it is destroyed after it and the service functions stay valid to
  // the end.
  FakeSystem system_;
  HWND main_ = nullptr;
  std::unique_ptr<ui::CConfigDlg> panel_;
};

// The switch comes at 1000 megabytes, not at 1024. 1000 MiB is 0.977 GiB, which one decimal rounds
// to 1.0GB, while 999.9 is still shown as megabytes. The total is given in gigabytes in either
// form.
TEST(SpaceLine, MegabytesBelowAThousandGigabytesFromThere) {
  struct Case {
    ULONGLONG free_bytes;
    ULONGLONG total_bytes;
    const wchar_t* expected;
  } cases[] = {
      {static_cast<ULONGLONG>(999.9 * kMiB), 50 * kGiB, L"999.9MB / 50.0GB"},
      {1000 * kMiB, 50 * kGiB, L"1.0GB / 50.0GB"},
      {25 * kGiB / 2, 100 * kGiB, L"12.5GB / 100.0GB"},
      {0, 0, L"0.0MB / 0.0GB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::SpaceLine(L"%.01fGB / %.01fGB", L"%.01fMB / %.01fGB", c.free_bytes,
                            c.total_bytes),
              c.expected)
        << c.free_bytes;
  }
}

TEST_F(ConfigDlgTest, StartsHiddenOwnedByTheMainWindowWithTheDefaultFolderAndItsSpace) {
  // Set before the panel is opened, because creating it already computes the space line: 7 GiB / 2
  // is shown as 3.5GB.
  system_.drives[L'C'].free_bytes = 7 * kGiB / 2;
  system_.drives[L'C'].total_bytes = 40 * kGiB;
  ui::CConfigDlg& panel = Open();
  EXPECT_FALSE(panel.IsUnfolded());
  // An owned window, not a child: it can lie outside the main window's area, yet it goes away
  // together with it.
  EXPECT_EQ(::GetWindow(panel.hwnd(), GW_OWNER), main_);
  EXPECT_EQ(panel.Folder(), L"C:\\Program Files\\Tovren\\Brightwall");
  EXPECT_EQ(panel.folder_button().caption(), panel.Folder());
  EXPECT_EQ(panel.folder_button().tip_text(), panel.Folder());
  EXPECT_EQ(panel.label().text(), L"Install Folder:");
  EXPECT_EQ(panel.disk_text().text(), L"3.5GB / 40.0GB");
  EXPECT_EQ(panel.DiskState(), ui::kDiskFine);
}

// With installed set, install_dir wins over the default folder of the services.
TEST_F(ConfigDlgTest, AnInstalledProductKeepsItsFolder) {
  data::LangConfig().installed = true;
  data::LangConfig().install_dir = L"C:\\Tools\\Brightwall";
  EXPECT_EQ(Open().Folder(), L"C:\\Tools\\Brightwall");
}

// The free space must exceed 300000000 bytes: exactly that many is refused, one more is accepted.
// The kind of drive is judged before the space, so a removable drive that is also full reports
// only ERROR_NOUDISK. A fixed drive counts as not usable when its bus is USB.
TEST_F(ConfigDlgTest, DiskCheckWithMessagesKeepsTheStateThatRefusesTheInstall) {
  struct Case {
    const char* name;
    FakeDrive drive;
    int state;
    const wchar_t* key;  // null: nothing shown
  } cases[] = {
      {"exactly the minimum free", {DRIVE_FIXED, 300000000, 100 * kGiB, 0}, ui::kDiskNotEnoughSpace,
       L"ERROR_NODISKSPACE"},
      {"one byte more", {DRIVE_FIXED, 300000001, 100 * kGiB, 0}, ui::kDiskFine, nullptr},
      {"removable", {DRIVE_REMOVABLE, 20 * kGiB, 100 * kGiB, 0}, ui::kDiskNotUsable,
       L"ERROR_NOUDISK"},
      {"network", {DRIVE_REMOTE, 20 * kGiB, 100 * kGiB, 0}, ui::kDiskNotUsable, L"ERROR_NOUDISK"},
      {"fixed on USB", {DRIVE_FIXED, 20 * kGiB, 100 * kGiB, 7 /* BusTypeUsb */},
       ui::kDiskNotUsable, L"ERROR_NOUDISK"},
      {"removable and full", {DRIVE_REMOVABLE, 0, 100 * kGiB, 0}, ui::kDiskNotUsable,
       L"ERROR_NOUDISK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Changed before Open, so that the silent check during creation already meets the drive of
    // this case.
    system_.drives[L'C'] = c.drive;
    system_.messages.clear();
    ui::CConfigDlg& panel = Open();
    // The silent check of the panel's creation never leaves it refusing.
    EXPECT_EQ(panel.DiskState(), ui::kDiskFine);
    EXPECT_TRUE(system_.messages.empty());

    EXPECT_EQ(panel.CheckDisk(true), c.state);
    EXPECT_EQ(panel.DiskState(), c.state);
    if (c.key) {
      ASSERT_EQ(MessageKeys(), std::vector<std::wstring>{c.key});
      EXPECT_EQ(system_.messages[0].owner, main_);
      // A box owned by the main window blocks just that window. The panel is a window of its own
      // and has to be disabled for the duration, then enabled again afterwards.
      EXPECT_FALSE(system_.messages[0].panel_enabled);
      EXPECT_TRUE(::IsWindowEnabled(panel.hwnd()));
    } else {
      EXPECT_TRUE(system_.messages.empty());
    }
    // Without messages the check answers kDiskFine even for a drive that was refused a moment ago;
    // a caller who needs the verdict must ask with true.
    EXPECT_EQ(panel.CheckDisk(false), ui::kDiskFine);
  }
}

TEST_F(ConfigDlgTest, APickedFolderGetsTheProductFolderAndItsDrivesSpace) {
  // The folder has to exist on disk, since a pick that is missing is refused.
  ScratchDir games(L"Games");
  const wchar_t letter = static_cast<wchar_t>(::towupper(games.path()[0]));
  // 500 MiB is 524288000 bytes, enough to pass the minimum, and below 1000 megabytes, so the line
  // uses the megabyte format.
  system_.drives[letter].free_bytes = 500 * kMiB;
  system_.drives[letter].total_bytes = 2 * kGiB;
  ui::CConfigDlg& panel = Open();

  system_.picks.push_back(games.path());
  panel.BrowseFolder();
  EXPECT_EQ(panel.Folder(), games.path() + L"\\Tovren\\Brightwall");
  EXPECT_EQ(panel.folder_button().caption(), panel.Folder());
  EXPECT_EQ(panel.disk_text().text(), L"500.0MB / 2.0GB");
  EXPECT_EQ(panel.DiskState(), ui::kDiskFine);
  EXPECT_TRUE(system_.messages.empty());
  // Asked exactly once, with the main window as owner and not the panel.
  EXPECT_EQ(system_.picker_owners, std::vector<HWND>{main_});

  // The root of a drive takes the product folder directly.
  const std::wstring root = std::wstring(1, letter) + L":\\";
  system_.picks.push_back(root);
  panel.BrowseFolder();
  EXPECT_EQ(panel.Folder(), root + L"Tovren\\Brightwall");
}

TEST_F(ConfigDlgTest, ARefusedPickTellsWhyAndLeavesThePanelAsItWas) {
  ScratchDir good(L"good");
  ScratchDir other(L"other");
  const wchar_t letter = static_cast<wchar_t>(::towupper(good.path()[0]));
  // Makes the full path exactly 101 characters, one above the limit. With a scratch path of 60
  // characters, 101 - 60 - 1 gives 40 letters, and 60 + 1 + 40 is 101, the 1 being the backslash.
  // The scratch path itself must be no longer than 100 characters.
  const std::wstring long_name(101 - good.path().size() - 1, L'x');
  const std::wstring long_folder = good.path() + L"\\" + long_name;
  ::CreateDirectoryW(long_folder.c_str(), nullptr);
  ASSERT_EQ(long_folder.size(), 101u);

  struct Case {
    const char* name;
    std::wstring pick;
    // Empty braces give the default drive, which is fine, so in those rows the path alone causes
    // the refusal.
    FakeDrive drive;  // of the picked folder's drive
    const wchar_t* key;
  } cases[] = {
      {"missing", good.path() + L"\\missing", {}, L"ERROR_NOTWRITEABLE"},
      {"longer than 100 characters", long_folder, {}, L"ERROR_TOO_LANG"},
      {"a network-style path", L"\\\\?\\" + other.path(), {}, L"ERROR_NOUDISK"},
      {"on a removable drive", other.path(), {DRIVE_REMOVABLE, 20 * kGiB, 100 * kGiB, 0},
       L"ERROR_NOUDISK"},
      {"on a CD-ROM", other.path(), {DRIVE_CDROM, 20 * kGiB, 100 * kGiB, 0}, L"ERROR_NOUDISK"},
      {"on a full drive", other.path(), {DRIVE_FIXED, 300000000, 100 * kGiB, 0},
       L"ERROR_NODISKSPACE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Usable for the first pick, and with figures unlike the default drive's: 8 of 64 GiB against
    // 20 of 100. If a refused pick refreshed the space line anyway, the comparison below would
    // notice it.
    system_.drives[letter] = FakeDrive{DRIVE_FIXED, 8 * kGiB, 64 * kGiB, 0};
    system_.messages.clear();
    ui::CConfigDlg& panel = Open();
    // An accepted pick comes first, so the folder to be kept is not the default one, and a fall
    // back to the default would be caught too.
    system_.picks.push_back(good.path());
    panel.BrowseFolder();
    const std::wstring before = panel.Folder();
    ASSERT_EQ(before, good.path() + L"\\Tovren\\Brightwall");
    const std::wstring space_before = panel.disk_text().text();

    // Swapped only now, so that the case's drive meets the second pick and not the first.
    system_.drives[letter] = c.drive;
    system_.picks.push_back(c.pick);
    panel.BrowseFolder();
    ASSERT_EQ(MessageKeys(), std::vector<std::wstring>{c.key});
    EXPECT_EQ(system_.messages[0].owner, main_);
    EXPECT_FALSE(system_.messages[0].panel_enabled);
    EXPECT_TRUE(::IsWindowEnabled(panel.hwnd()));
    EXPECT_EQ(panel.Folder(), before);
    EXPECT_EQ(panel.folder_button().caption(), before);
    EXPECT_EQ(panel.disk_text().text(), space_before);
    // The refusal concerns a folder that was not taken, so it must not reach the state the main
    // window reads before installing.
    EXPECT_EQ(panel.DiskState(), ui::kDiskFine);
  }
  ::RemoveDirectoryW(long_folder.c_str());
}

TEST_F(ConfigDlgTest, ACancelledPickChangesNothing) {
  ui::CConfigDlg& panel = Open();
  const std::wstring before = panel.Folder();
  system_.picks.push_back(std::nullopt);
  panel.BrowseFolder();
  EXPECT_EQ(panel.Folder(), before);
  EXPECT_TRUE(system_.messages.empty());
  // The panel must accept input again after the picker has closed, even though nothing was chosen.
  EXPECT_TRUE(::IsWindowEnabled(panel.hwnd()));
}

TEST_F(ConfigDlgTest, TheFolderButtonOpensThePicker) {
  // No pick is queued, so the picker acts as cancelled; the test asks only whether the click
  // reached it. The message carries the control's ID in the low word and 0, a button click, in the
  // high word.
  ui::CConfigDlg& panel = Open();
  ::SendMessageW(panel.hwnd(), WM_COMMAND, MAKEWPARAM(ui::CConfigDlg::kFolderButtonId, 0), 0);
  EXPECT_EQ(system_.picker_owners, std::vector<HWND>{main_});
}

TEST_F(ConfigDlgTest, UnfoldsUnderTheMainWindowAndClosingOnlyFoldsIt) {
  ui::CConfigDlg& panel = Open();
  panel.Unfold(main_);
  ASSERT_TRUE(panel.IsUnfolded());
  // The main window stands at 100, 50 and measures 552 by 434, so the panel should begin at left
  // 100 and top 484, directly below it and equally wide.
  RECT main_rect{}, panel_rect{};
  ::GetWindowRect(main_, &main_rect);
  ::GetWindowRect(panel.hwnd(), &panel_rect);
  EXPECT_EQ(panel_rect.left, main_rect.left);
  EXPECT_EQ(panel_rect.top, main_rect.bottom);
  EXPECT_EQ(panel_rect.right - panel_rect.left, 552);
  EXPECT_EQ(panel_rect.bottom - panel_rect.top, ui::CConfigDlg::kPanelHeight);
  // The folder field sits at the right, 26 pixels in, under the space line.
  EXPECT_EQ(panel.folder_button().rect().right, 552 - 26);
  // The control rectangles are relative to the panel, not the screen, so the field's right edge is
  // 526 wherever the window stands.
  EXPECT_EQ(panel.folder_button().rect().top, panel.disk_text().rect().bottom + 8);
  EXPECT_EQ(panel.label().rect().left, 26);
  EXPECT_EQ(panel.label().rect().top, 30);

  ::SendMessageW(panel.hwnd(), WM_CLOSE, 0, 0);
  // The default handling of WM_CLOSE would destroy the window. Here it must only be hidden, so
  // that the same panel can be unfolded again.
  EXPECT_FALSE(panel.IsUnfolded());
  EXPECT_TRUE(::IsWindow(panel.hwnd()));
  panel.Unfold(main_);
  EXPECT_TRUE(panel.IsUnfolded());
  panel.Fold();
  EXPECT_FALSE(panel.IsUnfolded());
}

TEST_F(ConfigDlgTest, RefreshTextsTakesTheNewLanguage) {
  ui::CConfigDlg& panel = Open();
  data::LangConfig().texts[L"inst_text"] = L"Dossier d'installation :";
  // Changing disk_text is enough, since the default drive's 20 GiB free selects the gigabyte
  // format and disk_text2 isn't used.
  data::LangConfig().texts[L"disk_text"] = L"Libre %.01f Go / %.01f Go";
  // The controls hold copies made when the panel was created, so new texts show only after this
  // call, which also formats the space line again.
  panel.RefreshTexts(false);
  EXPECT_EQ(panel.label().text(), L"Dossier d'installation :");
  EXPECT_EQ(panel.disk_text().text(), L"Libre 20.0 Go / 100.0 Go");
}

}  // namespace
