// The "scan with" entry of the shell's folder context menu.
#pragma once

#include <functional>
#include <string>

namespace engine {

// Registers a COM server file; the installer's own is RegisterComServer(file, true).
using ComServerRegistrar = std::function<bool(const std::wstring& server)>;

// The handler's class identifier, as its server registers it.
extern const wchar_t kContextMenuClsid[];

// The server file of the install folder for this Windows: MenuEx64.dll under WOW64,
// else MenuEx.dll.
std::wstring ContextMenuServer(const std::wstring& install_dir);

// Hands the server to `register_server` unless the handler is already registered with
// this very file; on a fresh install also switches the product's menu scan on. Always
// true.
bool RegisterContextMenu(const ComServerRegistrar& register_server);

// The same with RegisterComServer.
bool RegisterContextMenu();

}  // namespace engine
