// The "file" lines of the install script: delfile and deldir under a folder keyword.
#pragma once

#include "script/fields.h"

namespace script {

// The CSIDL of a per-user folder keyword, or -1.
int PerUserFolderCsidl(const std::wstring& keyword);

// delfile|keyword|relative path or deldir|keyword|relative path. A per-user keyword acts
// in every user profile. Always false: nobody reads the result.
bool RunFileLine(const Fields& fields);

}  // namespace script
