// Which server of the tray pipe the installer is willing to register with.
#include "engine/tray_trust.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table: the two paths handed to IsProductTray, the answer its trust check will
// give, and the verdict expected. `what` names the row in a failure message.
struct TrayCase {
  const char* what;
  const wchar_t* install_dir;
  const wchar_t* server_image;
  bool file_trusted;
  bool accepted;
};

TEST(TrayTrust, OnlyATrustedTrayProgramOfTheInstallFolderIsTheTray) {
  const wchar_t kDir[] = L"C:\\Program Files (x86)\\Tovren Brightwall";
  // Where file_trusted is true and accepted is false, the path alone has to cause the refusal.
  // "Tovren Brightwall2" begins with the install folder's text, so a bare prefix comparison would
  // let it through. The accepted row in another letter case also ends its folder with a backslash.
  // With an empty install folder, the server path equals what plain joining would produce, and is
  // still refused.
  const TrayCase cases[] = {
      {"the tray", kDir, L"C:\\Program Files (x86)\\Tovren Brightwall\\safemon\\NvSafeTray.exe",
       true, true},
      {"the tray's other name", kDir,
       L"C:\\Program Files (x86)\\Tovren Brightwall\\safemon\\TovrenTray.exe", true, true},
      {"another letter case", L"c:\\program files (x86)\\tovren brightwall\\",
       L"C:\\PROGRAM FILES (X86)\\Tovren Brightwall\\SAFEMON\\nvsafetray.EXE", true, true},
      {"the tray's file fails the trust check", kDir,
       L"C:\\Program Files (x86)\\Tovren Brightwall\\safemon\\NvSafeTray.exe", false, false},
      {"a tray program elsewhere", kDir, L"C:\\Users\\Public\\safemon\\NvSafeTray.exe", true, false},
      {"another program of the install folder", kDir,
       L"C:\\Program Files (x86)\\Tovren Brightwall\\safemon\\NvWatchdog.exe", true, false},
      {"a name that only begins like the tray's", kDir,
       L"C:\\Program Files (x86)\\Tovren Brightwall\\safemon\\NvSafeTray.exe.bak", true, false},
      {"a folder beside the install folder", kDir,
       L"C:\\Program Files (x86)\\Tovren Brightwall2\\safemon\\NvSafeTray.exe", true, false},
      {"no install folder yet", L"", L"\\safemon\\NvSafeTray.exe", true, false},
      {"no server known", kDir, L"", true, false},
  };
  for (const TrayCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring checked;
    const bool accepted = engine::IsProductTray(c.install_dir, c.server_image,
                                                [&](const std::wstring& path) {
                                                  checked = path;
                                                  return c.file_trusted;
                                                });
    EXPECT_EQ(accepted, c.accepted);
    // A refused row may never reach the trust check, which leaves `checked` empty, so the path is
    // compared for accepted rows.
    if (c.accepted) {
      EXPECT_EQ(checked, c.server_image) << "the trust check saw another file";
    }
  }
}

// Folder and name both match here, so the refusal comes from the missing check: nullptr must not
// count as a pass.
TEST(TrayTrust, WithoutATrustCheckNothingIsTheTray) {
  EXPECT_FALSE(engine::IsProductTray(L"C:\\P", L"C:\\P\\safemon\\NvSafeTray.exe", nullptr));
}

}  // namespace
