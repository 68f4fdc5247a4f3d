# Imported targets for the cross-built dependencies. tools/deps.sh builds them into a
# cache outside the tree and describes them in deps.cmake.
if(NOT BW_DEPS_FILE)
  if(DEFINED ENV{BW_DEPS_CACHE})
    set(BW_DEPS_FILE "$ENV{BW_DEPS_CACHE}/deps.cmake")
  else()
    set(BW_DEPS_FILE "$ENV{HOME}/.cache/brightwall-deps/deps.cmake")
  endif()
endif()
if(NOT EXISTS "${BW_DEPS_FILE}")
  message(FATAL_ERROR "Dependencies not found at ${BW_DEPS_FILE}: run tools/deps.sh first.")
endif()
include("${BW_DEPS_FILE}")

function(bw_import_static name location include_dir)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${location}")
  if(include_dir)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include_dir}")
    # Dependency headers are not held to the project's warning level.
    set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${include_dir}")
  endif()
endfunction()

bw_import_static(bw_dep_lzmasdk "${BW_LZMASDK_LIB}" "${BW_LZMASDK_INCLUDE}")
bw_import_static(bw_dep_thrift "${BW_THRIFT_PREFIX}/lib/libthrift.a"
                 "${BW_THRIFT_PREFIX}/include;${BW_BOOST_INCLUDE}")
set_property(TARGET bw_dep_thrift PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 advapi32 shlwapi)
# libcrypto: MD5 with its block function, which the machine identifier needs.
bw_import_static(bw_dep_crypto "${BW_OPENSSL_PREFIX}/lib/libcrypto.a" "${BW_OPENSSL_PREFIX}/include")
bw_import_static(bw_dep_gtest "${BW_GTEST_PREFIX}/lib/libgtest.a" "${BW_GTEST_PREFIX}/include")
bw_import_static(bw_dep_gmock "${BW_GTEST_PREFIX}/lib/libgmock.a" "${BW_GTEST_PREFIX}/include")
bw_import_static(bw_dep_gtest_main "${BW_GTEST_PREFIX}/lib/libgtest_main.a" "")
set_property(TARGET bw_dep_gmock PROPERTY INTERFACE_LINK_LIBRARIES bw_dep_gtest)
set_property(TARGET bw_dep_gtest_main PROPERTY INTERFACE_LINK_LIBRARIES bw_dep_gtest)
