# The script tests: test scripts and the shipped script linked into the test program,
# a stand-in program for processes and services, and runs in a private prefix for the
# cases that change machine-wide state (user profiles, the shipped script's values).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(bw_script_test_res "${CMAKE_CURRENT_BINARY_DIR}/script_test_res")
file(MAKE_DIRECTORY "${bw_script_test_res}")

set(bw_script_test_inputs
    "${PROJECT_SOURCE_DIR}/resources/install_script.ini:shipped_script.utf16"
    "${folder}/data/grammar.ini:grammar.utf16"
    "${folder}/data/no_process.ini:no_process.utf16")
set(bw_script_test_outputs "")
foreach(pair ${bw_script_test_inputs})
  string(REPLACE ":" ";" parts "${pair}")
  list(GET parts 0 source)
  list(GET parts 1 output)
  add_custom_command(
    OUTPUT "${bw_script_test_res}/${output}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/to_utf16.py" "${source}"
            "${bw_script_test_res}/${output}"
    DEPENDS "${source}" "${PROJECT_SOURCE_DIR}/tools/to_utf16.py")
  list(APPEND bw_script_test_outputs "${bw_script_test_res}/${output}")
endforeach()
configure_file("${folder}/data/script_tests.rc.in" "${bw_script_test_res}/script_tests.rc" @ONLY)
set_source_files_properties("${bw_script_test_res}/script_tests.rc" PROPERTIES
                            OBJECT_DEPENDS "${bw_script_test_outputs}")
target_sources(unit_${name} PRIVATE "${bw_script_test_res}/script_tests.rc")

add_dependencies(unit_${name} bw_program_helper)

# A prefix of the script tests' own, fresh for every run, for the tests that add user
# profiles or write the shipped script's machine-wide values.
set(bw_script_prefix "${CMAKE_BINARY_DIR}/wine/script-private")
add_test(NAME unit_script_private_prefix
         COMMAND sh -c "'${CMAKE_CURRENT_SOURCE_DIR}/copy_prefix.sh' '${BW_UNIT_TEMPLATE}' '${bw_script_prefix}'")
set_tests_properties(unit_script_private_prefix PROPERTIES
                     FIXTURES_REQUIRED wine_unit_prefix FIXTURES_SETUP bw_script_private)
foreach(suite ShippedScript PerUser)
  add_test(NAME unit_script_${suite}
           COMMAND "${BW_WINE_RUN}" "${bw_script_prefix}" $<TARGET_FILE:unit_${name}>
                   "--gtest_filter=${suite}*.*")
  set_tests_properties(unit_script_${suite} PROPERTIES
                       FIXTURES_REQUIRED bw_script_private RESOURCE_LOCK bw_script_private
                       ENVIRONMENT "BW_SCRIPT_PRIVATE_PREFIX=1" TIMEOUT 300)
endforeach()

# Folder links made by the host: Wine shows a host symbolic link to a folder as a
# reparse point, which is what a junction inside a tree looks like on Windows.
set(bw_link_tree "${BW_UNIT_PREFIX}/drive_c/bwscript_links")
add_test(NAME unit_script_links
         COMMAND sh -c "rm -rf '${bw_link_tree}' && mkdir -p '${bw_link_tree}/outside' '${bw_link_tree}/tree' && ln -s ../outside '${bw_link_tree}/tree/link' && BW_LINK_TREE='C:\\bwscript_links' '${BW_WINE_RUN}' '${BW_UNIT_PREFIX}' '$<TARGET_FILE:unit_${name}>' --gtest_filter=DeleteTree.DoesNotFollowALinkOutOfTheTree && test -f '${bw_link_tree}/outside/keep.txt'; rc=$?; rm -rf '${bw_link_tree}'; exit $rc")
set_tests_properties(unit_script_links PROPERTIES FIXTURES_REQUIRED wine_unit_prefix TIMEOUT 120)
