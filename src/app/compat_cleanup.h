// Clean-up of per-program settings that the shell keeps about this executable.
#pragma once

#include <string>

namespace app {

// Deletes the program's value under the user's AppCompatFlags\Layers key. True when a
// value existed and was deleted: the caller then restarts the program without the layer.
bool RemoveCompatibilityLayer(const std::wstring& program_path);

// Deletes the program's ".FriendlyAppName" entry from the shell's display-name cache.
void RemoveDisplayNameCacheEntry(const std::wstring& program_path);

}  // namespace app
