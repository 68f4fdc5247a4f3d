# Fixture libraries for the integrity suite, built like the suite's libraries and then
# signed in every way the verifier knows (fixtures/make_fixtures.py).
set(bw_integrity_raw "${CMAKE_CURRENT_BINARY_DIR}/integrity_raw")
set(bw_integrity_fixtures "${CMAKE_CURRENT_BINARY_DIR}/integrity_fixtures")
set(bw_fixture_sources "${folder}/fixtures/fixture_library.cpp"
    "${folder}/fixtures/legacy_placeholder.rc"
    "${PROJECT_SOURCE_DIR}/product/base/signature_object.cpp"
    "${PROJECT_SOURCE_DIR}/product/base/maker_signature.cpp"
    "${PROJECT_SOURCE_DIR}/src/integrity/pe_image.cpp" "${PROJECT_SOURCE_DIR}/src/base/files.cpp")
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
  target_link_libraries(${fixture} PRIVATE version)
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
add_dependencies(unit_${name} bw_integrity_fixtures)
