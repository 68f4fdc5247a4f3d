# The platform tests: a version resource of known content in the test program, and the
# version predicates run again in prefixes set to other Windows versions and in a 32-bit
# prefix, each run told which Windows to expect.
target_sources(unit_${name} PRIVATE "${folder}/data/system_tests.rc")

set(bw_versions_prefix "${CMAKE_BINARY_DIR}/wine/versions")
add_test(NAME unit_system_versions_prefix
         COMMAND sh -c "'${CMAKE_CURRENT_SOURCE_DIR}/copy_prefix.sh' '${BW_UNIT_TEMPLATE}' '${bw_versions_prefix}'")
set_tests_properties(unit_system_versions_prefix PROPERTIES
                     FIXTURES_REQUIRED wine_unit_prefix FIXTURES_SETUP bw_versions_prefix)
foreach(version winxp64 win7 win8 win81 win10)
  add_test(NAME unit_system_${version}
           COMMAND sh -c "WINEPREFIX='${bw_versions_prefix}' WINEDEBUG=-all winecfg -v ${version} && BW_EXPECT_WINDOWS=${version} '${BW_WINE_RUN}' '${bw_versions_prefix}' '$<TARGET_FILE:unit_${name}>' --gtest_filter=PrefixVersion.*")
  set_tests_properties(unit_system_${version} PROPERTIES
                       FIXTURES_REQUIRED bw_versions_prefix RESOURCE_LOCK bw_versions_prefix TIMEOUT 180)
endforeach()

set(bw_unit32_prefix "${CMAKE_BINARY_DIR}/wine/unit32")
add_test(NAME unit_system_win32_prefix
         COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/make_prefix.sh" "${bw_unit32_prefix}" win32)
set_tests_properties(unit_system_win32_prefix PROPERTIES FIXTURES_SETUP bw_unit32_prefix TIMEOUT 300)
add_test(NAME unit_system_win32
         COMMAND sh -c "WINEPREFIX='${bw_unit32_prefix}' WINEDEBUG=-all winecfg -v win10 && BW_EXPECT_WINDOWS=win10-32 '${BW_WINE_RUN}' '${bw_unit32_prefix}' '$<TARGET_FILE:unit_${name}>'")
set_tests_properties(unit_system_win32 PROPERTIES FIXTURES_REQUIRED bw_unit32_prefix TIMEOUT 300)
add_test(NAME unit_script_win32
         COMMAND "${BW_WINE_RUN}" "${bw_unit32_prefix}" $<TARGET_FILE:unit_script>
                 "--gtest_filter=FolderTableTest.*:ClassFolder.*:RegistryLines.*")
set_tests_properties(unit_script_win32 PROPERTIES FIXTURES_REQUIRED bw_unit32_prefix TIMEOUT 300)

# On Windows 8 and 8.1 a service entry only marks the service for deletion.
add_test(NAME unit_script_services_win8
         COMMAND sh -c "WINEPREFIX='${bw_versions_prefix}' WINEDEBUG=-all winecfg -v win8 && '${BW_WINE_RUN}' '${bw_versions_prefix}' '$<TARGET_FILE:unit_script>' --gtest_filter=ServiceEntry.*")
set_tests_properties(unit_script_services_win8 PROPERTIES
                     FIXTURES_REQUIRED bw_versions_prefix RESOURCE_LOCK bw_versions_prefix TIMEOUT 180)

# The machine identifier's known answers, from an MD5 of the test's own.
set(bw_machine_id_cases "${CMAKE_CURRENT_BINARY_DIR}/unit_system_generated/machine_id_cases.h")
add_custom_command(
  OUTPUT "${bw_machine_id_cases}"
  COMMAND "${Python3_EXECUTABLE}" "${folder}/make_machine_id_cases.py" "${bw_machine_id_cases}"
  DEPENDS "${folder}/make_machine_id_cases.py"
  COMMENT "Computing the machine identifier's known answers"
  VERBATIM)
target_sources(unit_${name} PRIVATE "${bw_machine_id_cases}")
target_include_directories(unit_${name} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/unit_system_generated")
