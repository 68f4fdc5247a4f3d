// The checks of a folder the user picks in the options panel, and the message of a work
// folder that could not be set up. Each answer is a language-table key; empty means
// there is nothing to say.
#pragma once

#include <string>

#include "engine/drive_probe.h"

namespace engine {

// The longest install folder the options panel accepts.
constexpr size_t kLongestChosenFolder = 100;

// The first failed check of a chosen folder: missing (ERROR_NOTWRITEABLE), longer than
// 100 characters (ERROR_TOO_LANG), a network path or a drive that is not a fixed local
// disk (ERROR_NOUDISK), too little room (ERROR_NODISKSPACE).
std::wstring CheckChosenFolder(const std::wstring& folder,
                               const DriveProbe& probe = SystemDriveProbe());

// The message for the worker's status after choosing its work folder: 108, 111 and 112
// have their own, every other failure the general one.
std::wstring WorkFolderStatusKey(int status);

}  // namespace engine
