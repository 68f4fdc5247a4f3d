// Proving that files can be written in a folder.
#pragma once

#include <string>

namespace engine {

// Creates `folder` with its parents when it is missing, then writes and deletes a small
// test file in it. True only when the file was written.
bool WriteTest(const std::wstring& folder);

}  // namespace engine
