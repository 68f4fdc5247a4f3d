// How a text control opens a link that is an address rather than a command. The toolkit
// has no policy of its own for browsers: the program that hosts it may install one (the
// installer's opens the user's default browser without the installer's rights). Without
// one, the shell's "open" is used.
#pragma once

#include <string>

namespace toolkit {

using LinkOpener = void (*)(const std::wstring& target);

// Installs `opener` for every text control of the process; null restores the shell's.
// Called once at start-up, before any window exists.
void SetLinkOpener(LinkOpener opener);

// Opens `target` through the installed opener.
void OpenLink(const std::wstring& target);

}  // namespace toolkit
