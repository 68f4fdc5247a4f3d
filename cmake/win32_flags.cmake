# Compiler and linker settings shared by every Win32 target of the project.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Headers declare the Windows 7 API so that newer structures are known; functions newer
# than Windows XP are looked up at run time, never imported (a test checks the imports).
add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601
                        _WIN32_IE=0x0800)

# Everything from the compiler's runtime is linked in: the programs import only system DLLs.
# The PE header asks for subsystem version 5.01 so that Windows XP loads them.
set(BW_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
set(BW_XP_SUBSYSTEM -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1
                    -Wl,--major-os-version,5 -Wl,--minor-os-version,1)
add_link_options(${BW_STATIC_RUNTIME} ${BW_XP_SUBSYSTEM} -Wl,--dynamicbase -Wl,--nxcompat)

# Warnings for the project's own code (dependencies are included as system headers).
set(BW_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers
                -Wno-cast-function-type)

# The installer's own code is never where its time goes (that is the archive handler and
# the file system), so it is compiled for size, each function and object in a section of
# its own so that the installer's link drops what nothing calls (BW_GC_SECTIONS).
set(BW_SIZE_FLAGS -Os -ffunction-sections -fdata-sections)
set(BW_GC_SECTIONS -Wl,--gc-sections)
