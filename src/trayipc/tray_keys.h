// The 32-bit keys that the tray checks. They are a setting shared by the installer and
// the product's tray, kept in this one place; a build may override each one with a
// definition of the same name (-DBW_TRAY_CLIENT_AUTH_KEY=0x...).
#pragma once

#include <cstdint>

#ifndef BW_TRAY_CLIENT_AUTH_KEY
#define BW_TRAY_CLIENT_AUTH_KEY 0x5A17C0DE
#endif
#ifndef BW_TRAY_MAGIC_KEY
#define BW_TRAY_MAGIC_KEY 0x3C6EF372
#endif
#ifndef BW_TRAY_AV_AUTH_KEY
#define BW_TRAY_AV_AUTH_KEY 0x1F83D9AB
#endif

namespace trayipc {

// Sent with SetAuthKey right after a registration the tray accepted.
constexpr int32_t kTrayClientAuthKey = static_cast<int32_t>(BW_TRAY_CLIENT_AUTH_KEY);
// Carried by TestValue and AVMessageToSrv; the installer sends neither.
constexpr int32_t kTrayMagicKey = static_cast<int32_t>(BW_TRAY_MAGIC_KEY);
constexpr int32_t kTrayAvAuthKey = static_cast<int32_t>(BW_TRAY_AV_AUTH_KEY);

}  // namespace trayipc
