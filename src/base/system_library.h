// System libraries that Windows does not always take from System32 (they are not KnownDLLs)
// are loaded by their full System32 path, so that a library of the same name next to the
// installer is never the one that runs.
#pragma once

#include <windows.h>

#include <string>

namespace base {

// The handle of System32\`name`, loaded for the rest of the process, or null. When System32
// has no such file and the search was narrowed (RestrictLibrarySearch), the name alone.
HMODULE SystemLibrary(const wchar_t* name);

// Entry `entry` of System32\`name`, as a pointer of type F; null when either is missing.
template <typename F>
F SystemFunction(const wchar_t* name, const char* entry) {
  HMODULE module = SystemLibrary(name);
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, entry)))
                : nullptr;
}

// Narrows where libraries are looked for to System32 for the rest of the process:
// SetDefaultDllDirectories where Windows has it, else at least the current folder is taken
// out of the search (SetDllDirectoryW with an empty text). True when the first worked.
bool RestrictLibrarySearch();

}  // namespace base
