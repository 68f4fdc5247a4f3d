// The tray protocol's library orders its integers for the wire through the socket
// library's four byte-order helpers, and nothing else of it. That library is not one that
// every Windows takes from System32 (Windows XP does not), so an import of it could load a
// copy planted next to the installer before the entry point runs. These import slots
// satisfy the references inside the executable with the same byte swaps.
#include <windows.h>

namespace {

using Swap32Fn = ULONG(WINAPI*)(ULONG);
using Swap16Fn = USHORT(WINAPI*)(USHORT);

ULONG WINAPI Swap32(ULONG value) { return __builtin_bswap32(value); }
USHORT WINAPI Swap16(USHORT value) { return __builtin_bswap16(value); }

}  // namespace

extern "C" {
Swap32Fn bw_imp_htonl __asm__("__imp__htonl@4") = &Swap32;
Swap32Fn bw_imp_ntohl __asm__("__imp__ntohl@4") = &Swap32;
Swap16Fn bw_imp_htons __asm__("__imp__htons@4") = &Swap16;
Swap16Fn bw_imp_ntohs __asm__("__imp__ntohs@4") = &Swap16;
}
