// The two user settings a silent upgrade leaves for the product, decided by the version it
// replaces: products before 5.2 are told to show their upgrade prompt, 5.2 products get one
// more tip bit, later ones are left alone.
#pragma once

#include <windows.h>

namespace ui {

// Under HKEY_CURRENT_USER, 32-bit view.
inline constexpr wchar_t kExperienceKey[] = L"Software\\TovrenBrightwall\\Experience";
inline constexpr wchar_t kUpgradePromptValue[] = L"UpgradePrompt";
inline constexpr wchar_t kShowTipsValue[] = L"ShowTipsValue";
// The tip bit a 5.2 product reads after an upgrade.
inline constexpr DWORD kUpgradeTipBit = 8;

enum class UpgradeSetting {
  kNone,           // a later version (or none could be read): nothing is written
  kUpgradePrompt,  // below 5.2: UpgradePrompt = 1
  kShowTipsBit,    // 5.2.x: ShowTipsValue |= 8
};

UpgradeSetting UpgradeSettingFor(int major, int minor);

// Writes what `setting` asks for under `root`\kExperienceKey. False when the key or the
// value could not be written.
bool WriteUpgradeSetting(HKEY root, UpgradeSetting setting);

}  // namespace ui
