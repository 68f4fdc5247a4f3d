#include "ui/screens/user_experience.h"

#include <windows.h>

#include "base/registry.h"

namespace ui {

bool WriteUserExperience(bool joined) {
  base::RegKey key;
  if (key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TovrenBrightwall\\Experience", KEY_SET_VALUE) != ERROR_SUCCESS)
    return false;
  return key.WriteDword(L"UserExperience", joined ? 1 : 0) == ERROR_SUCCESS;
}

}  // namespace ui
