// Folder keywords and macros of the install script ("desktop", "%word2010dir%",
// "CLSID:{...}") turned into absolute folder paths.
#pragma once

#include <map>
#include <string>

namespace script {

// Lower-case name (percent signs kept) -> folder path.
using FolderTable = std::map<std::wstring, std::wstring>;

// Fills `table` from the shell, the Windows directory and the Office registry keys.
void BuildFolderTable(FolderTable* table);

// The look-up rule on a given table: the name is lower-cased, and with `use64` on 64-bit
// Windows "programfiles"/"commonfiles" mean their 64-bit folders.
bool LookupFolder(const FolderTable& table, std::wstring* name, bool use64);

// Replaces `name` by its folder. The process-wide table is built at the first call that
// needs it and never refreshed. On false `name` must not be used.
bool ResolveFolder(std::wstring* name, bool use64);

}  // namespace script
