// The user's answer to the user-experience improvement programme, kept for the product.
#pragma once

namespace ui {

// Writes REG_DWORD UserExperience (1 joined, 0 not) under
// HKLM\SOFTWARE\TovrenBrightwall\Experience; false when it could not be written.
bool WriteUserExperience(bool joined);

}  // namespace ui
