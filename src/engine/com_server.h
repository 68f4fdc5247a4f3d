// Registering and unregistering in-process COM servers of the product.
#pragma once

#include <string>

namespace engine {

// Runs regsvr32 silently on `server` (with /u when `do_register` is false). Under WOW64
// the process is left running and the result is whether it started; otherwise it is
// awaited (at most 30 s) and the result is whether the server's export succeeded.
bool RegisterComServer(const std::wstring& server, bool do_register);

}  // namespace engine
