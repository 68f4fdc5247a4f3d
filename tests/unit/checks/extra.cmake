# The checks run again in a prefix of their own: RunOnce values planted there would run
# at the next start of a shared prefix, and the drive letters N:, F: and K: are mapped to
# host folders with the Wine drive types "network", "floppy" and "hd" (in the 64-bit
# view, where Wine's drive manager reads them). The same prefix is then set to other
# Windows versions for the supported-version answer.
set(bw_checks_prefix "${CMAKE_BINARY_DIR}/wine/checks-private")
set(bw_checks_drives "${CMAKE_BINARY_DIR}/wine/checks-drives")
add_test(NAME unit_checks_private_prefix
         COMMAND sh -c "rm -rf '${bw_checks_drives}' && '${CMAKE_CURRENT_SOURCE_DIR}/copy_prefix.sh' '${BW_UNIT_TEMPLATE}' '${bw_checks_prefix}' && mkdir -p '${bw_checks_drives}/n' '${bw_checks_drives}/f' '${bw_checks_drives}/k' && ln -s '${bw_checks_drives}/n' '${bw_checks_prefix}/dosdevices/n:' && ln -s '${bw_checks_drives}/f' '${bw_checks_prefix}/dosdevices/f:' && ln -s '${bw_checks_drives}/k' '${bw_checks_prefix}/dosdevices/k:' && export WINEPREFIX='${bw_checks_prefix}' WINEDEBUG=-all && wine reg add 'HKLM\\Software\\Wine\\Drives' /v n: /d network /reg:64 /f && wine reg add 'HKLM\\Software\\Wine\\Drives' /v f: /d floppy /reg:64 /f && wine reg add 'HKLM\\Software\\Wine\\Drives' /v k: /d hd /reg:64 /f && wineserver -w")
set_tests_properties(unit_checks_private_prefix PROPERTIES
                     FIXTURES_REQUIRED wine_unit_prefix FIXTURES_SETUP bw_checks_private TIMEOUT 120)
add_test(NAME unit_checks_private
         COMMAND "${CMAKE_COMMAND}" -E env BW_CHECKS_PRIVATE_PREFIX=1 BW_CHECKS_REAL_DRIVES=1
                 "${BW_WINE_RUN}" "${bw_checks_prefix}" $<TARGET_FILE:unit_${name}>)
set_tests_properties(unit_checks_private PROPERTIES
                     FIXTURES_REQUIRED bw_checks_private RESOURCE_LOCK bw_checks_private TIMEOUT 300)
foreach(pair "winxp64:0" "win7:1" "win81:1" "win10:1")
  string(REPLACE ":" ";" parts "${pair}")
  list(GET parts 0 version)
  list(GET parts 1 supported)
  add_test(NAME unit_checks_${version}
           COMMAND sh -c "WINEPREFIX='${bw_checks_prefix}' WINEDEBUG=-all winecfg -v ${version} && BW_EXPECT_SUPPORTED=${supported} '${BW_WINE_RUN}' '${bw_checks_prefix}' '$<TARGET_FILE:unit_${name}>' --gtest_filter=SupportedWindowsHere.*")
  set_tests_properties(unit_checks_${version} PROPERTIES
                       FIXTURES_REQUIRED bw_checks_private RESOURCE_LOCK bw_checks_private
                       DEPENDS unit_checks_private TIMEOUT 180)
endforeach()
