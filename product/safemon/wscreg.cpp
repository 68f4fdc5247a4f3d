// The security-center registration tool; the installer also keeps a copy of it as the
// upgrade tool. The product's security-center entry is Windows' business under Wine and
// the platforms tested here, so the tool reports success.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) { return 0; }
