# Fixture libraries for the integrity suite, built like the suite's libraries and then
# signed in every way the verifier knows (fixtures/make_fixtures.py).
set(bw_integrity_raw "${CMAKE_CURRENT_BINARY_DIR}/integrity_raw")
set(bw_integrity_fixtures "${CMAKE_CURRENT_BINARY_DIR}/integrity_fixtures")
set(bw_fixture_sources "${folder}/fixtures/fixture_library.cpp"
    "${folder}/fixtures/legacy_placeholder.rc"
    "${PROJECT_SOURCE_DIR}/product/base/signature_object.cpp"
    "${PROJECT_SOURCE_DIR}/product/base/maker_signature.cpp")
set(bw_fixture_files "")
foreach(variant "full:1:1" "create_only:0:1" "init_fails:2:1" "neither:0:0")
  string(REPLACE ":" ";" parts "${variant}")
  list(GET parts 0 variant_name)
  list(GET parts 1 init)
  list(GET parts 2 create)
  set(fixture bw_integrity_${variant_name})
  add_library(${fixture} SHARED ${bw_fixture_sources})
  set_target_properties(${fixture} PROPERTIES PREFIX "" OUTPUT_NAME "${variant_name}"
                        RUNTIME_OUTPUT_DIRECTORY "${bw_integrity_raw}")
  target_compile_definitions(${fixture} PRIVATE BW_FIXTURE_INIT=${init} BW_FIXTURE_CREATE=${create})
  target_compile_options(${fixture} PRIVATE ${BW_WARNINGS})
  target_include_directories(${fixture} PRIVATE "${PROJECT_SOURCE_DIR}/product"
                             "${PROJECT_SOURCE_DIR}/src")
  bw_layer_view(${fixture} integrity)
  target_link_options(${fixture} PRIVATE -s -Wl,--kill-at)
  list(APPEND bw_fixture_files "$<TARGET_FILE:${fixture}>")
endforeach()
add_custom_command(
  OUTPUT "${bw_integrity_fixtures}/stamp"
  COMMAND "${Python3_EXECUTABLE}" "${folder}/fixtures/make_fixtures.py" "${BW_MAKER_KEYS_DIR}"
          "${bw_integrity_raw}" "${bw_integrity_fixtures}" "$<TARGET_FILE:Tovrenbase>"
          "${CMAKE_BINARY_DIR}/product/bin/MenuEx64.dll"
  COMMAND ${CMAKE_COMMAND} -E touch "${bw_integrity_fixtures}/stamp"
  DEPENDS ${bw_fixture_files} Tovrenbase MenuEx64 "${folder}/fixtures/make_fixtures.py" "${BW_PE_SIGN}"
  COMMENT "Signing the integrity fixtures"
  VERBATIM)
add_custom_target(bw_integrity_fixtures DEPENDS "${bw_integrity_fixtures}/stamp")
# The fixture folder once more, through a symbolic link (the loader refuses such paths).
file(CREATE_LINK "${bw_integrity_fixtures}" "${CMAKE_CURRENT_BINARY_DIR}/integrity_link" SYMBOLIC)
add_dependencies(unit_${name} bw_integrity_fixtures)

# The sample product's utility and configuration libraries, for the wrappers' tests.
add_custom_command(
  OUTPUT "${bw_integrity_fixtures}/standin_util.dll" "${bw_integrity_fixtures}/standin_conf.dll"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${bw_integrity_fixtures}"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Tovrenutil>" "${bw_integrity_fixtures}/standin_util.dll"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Tovrenconf>" "${bw_integrity_fixtures}/standin_conf.dll"
  DEPENDS Tovrenutil Tovrenconf
  VERBATIM)
add_custom_target(bw_integrity_library_fixtures
                  DEPENDS "${bw_integrity_fixtures}/standin_util.dll"
                          "${bw_integrity_fixtures}/standin_conf.dll")
add_dependencies(unit_${name} bw_integrity_library_fixtures)

# Machine certificates for this computer's fingerprint (and for another one), made by the
# maker's tool before the suite runs: the fingerprint is only known on the target.
add_executable(bw_print_fingerprint "${folder}/fixtures/print_fingerprint.cpp")
target_compile_options(bw_print_fingerprint PRIVATE ${BW_WARNINGS})
target_link_options(bw_print_fingerprint PRIVATE -municode)
bw_layer_view(bw_print_fingerprint system)
set_target_properties(bw_print_fingerprint PROPERTIES OUTPUT_NAME print_fingerprint
                      RUNTIME_OUTPUT_DIRECTORY "${bw_integrity_fixtures}")
add_dependencies(unit_${name} bw_print_fingerprint)
set(bw_fingerprint "${bw_integrity_fixtures}/machine_fingerprint.bin")
set(bw_certify "'${Python3_EXECUTABLE}' '${BW_PE_SIGN}' machine-certificate '${BW_MAKER_KEYS_DIR}'")
add_test(NAME unit_integrity_machine_certificates
         COMMAND sh -c "set -e
rm -f '${bw_fingerprint}'
'${BW_WINE_RUN}' '${BW_UNIT_PREFIX}' '$<TARGET_FILE:bw_print_fingerprint>'
printf -- '-another' | cat '${bw_fingerprint}' - > '${bw_fingerprint}.other'
${bw_certify} '${bw_fingerprint}' '${bw_integrity_fixtures}/this_machine.cert'
${bw_certify} '${bw_fingerprint}' '${bw_integrity_fixtures}/this_machine_expired.cert' --expires '2001-02-03 04:05:06'
${bw_certify} '${bw_fingerprint}.other' '${bw_integrity_fixtures}/other_machine.cert'")
set_tests_properties(unit_integrity_machine_certificates PROPERTIES
                     FIXTURES_REQUIRED wine_unit_prefix FIXTURES_SETUP bw_machine_certificates)
# The suite's own run waits for the certificates.
list(APPEND bw_suite_fixtures bw_machine_certificates)
