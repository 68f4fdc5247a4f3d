# MenuEx64.dll: the context-menu handler for 64-bit Windows Explorer, compiled and linked
# by the 64-bit compiler outside CMake's one toolchain, with the same warnings.
set(bw_cxx64 x86_64-w64-mingw32-g++-posix)
set(bw_rc64 x86_64-w64-mingw32-windres)
set(bw_menuex64 "${bw_product_bin}/MenuEx64.dll")
set(BW_RC_VERSION "${BW_VERSION}")
set(BW_RC_VERSION_COMMAS "${BW_VERSION_COMMAS}")
set(BW_RC_FILE_NAME "MenuEx64.dll")
set(BW_RC_DESCRIPTION "Tovren Brightwall Scan Menu (64-bit)")
set(BW_RC_FILE_TYPE VFT_DLL)
set(BW_RC_PRODUCT_NAME "Tovren Brightwall")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/cmake/version.rc.in" "${bw_product_rc}/MenuEx64.rc"
               @ONLY)
add_custom_command(
  OUTPUT "${bw_menuex64}"
  COMMAND ${bw_rc64} -O coff -i "${bw_product_rc}/MenuEx64.rc" -o "${bw_product_rc}/MenuEx64.res"
  COMMAND ${bw_cxx64} -std=c++17 -O2 ${BW_WARNINGS} -DUNICODE -D_UNICODE -DNOMINMAX
          -D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -I "${PROJECT_SOURCE_DIR}/src" -shared -s -static -static-libgcc
          -static-libstdc++ ${BW_NO_LINK_TIME} -o MenuEx64.dll "${CMAKE_CURRENT_SOURCE_DIR}/menuex/menuex.cpp"
          "${bw_product_rc}/MenuEx64.res" -lole32 -luuid -lshell32 -lshlwapi -ladvapi32
  COMMAND ${BW_SIGN_COMMAND} "${bw_menuex64}"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/menuex/menuex.cpp" "${bw_product_rc}/MenuEx64.rc"
          "${PROJECT_SOURCE_DIR}/src/base/scoped_handle.h"
          "${BW_PE_SIGN}"
  # The linker picks the module's base address from the output name as given: a name
  # without the build folder's path gives every build the same one.
  WORKING_DIRECTORY "${bw_product_bin}"
  COMMENT "Building MenuEx64.dll (x86_64)"
  VERBATIM)
add_custom_target(MenuEx64 DEPENDS "${bw_menuex64}")
bw_product_file("${bw_menuex64}" MenuEx64.dll)
