/* Loads the freshly built 7z.dll and looks up its CreateObject entry point.
   Exit code 0 when both succeed. */
#include <windows.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    const char *path = argc > 1 ? argv[1] : "7z.dll";
    HMODULE dll = LoadLibraryA(path);
    if (!dll) {
        printf("LoadLibrary(%s) failed: %lu\n", path, GetLastError());
        return 1;
    }
    if (!GetProcAddress(dll, "CreateObject")) {
        printf("CreateObject not exported by %s\n", path);
        return 2;
    }
    printf("ok: %s loads and exports CreateObject\n", path);
    FreeLibrary(dll);
    return 0;
}
