#include "ui/screens/upgrade_settings.h"

#include "base/registry.h"

namespace ui {

UpgradeSetting UpgradeSettingFor(int major, int minor) {
  // 4.9 and 5.1 get the prompt, 5.2 the tip bit, 5.3 and 6.0 nothing.
  if (major < 5 || (major == 5 && minor <= 1)) return UpgradeSetting::kUpgradePrompt;
  if (major == 5 && minor == 2) return UpgradeSetting::kShowTipsBit;
  return UpgradeSetting::kNone;
}

bool WriteUpgradeSetting(HKEY root, UpgradeSetting setting) {
  if (setting == UpgradeSetting::kNone) return true;
  base::RegKey key;
  if (key.Create(root, kExperienceKey, KEY_QUERY_VALUE | KEY_SET_VALUE) != ERROR_SUCCESS) return false;
  if (setting == UpgradeSetting::kUpgradePrompt)
    return key.WriteDword(kUpgradePromptValue, 1) == ERROR_SUCCESS;
  const DWORD tips = key.ReadDword(kShowTipsValue).value_or(0);
  return key.WriteDword(kShowTipsValue, tips | kUpgradeTipBit) == ERROR_SUCCESS;
}

}  // namespace ui
