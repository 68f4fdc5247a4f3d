# Fixtures of the deployment tests, built beside unit_deploy.exe: modules that carry only
# a version resource, a small file manifest as the test program's own resource, and
# bwdeploy.exe, which the boot-time replacement test runs inside a prefix.
set(bw_deploy_fixture_dir "${CMAKE_CURRENT_BINARY_DIR}")
foreach(version 3.0.2.1023 3.0.2.1024 3.0.2.1025 2.9.9.9999 3.1.0.0 10.0.0.0)
  string(REPLACE "." "," commas "${version}")
  set(module "nvver_${version}")
  string(REPLACE "." "_" module_target "${module}")
  add_library(${module_target} SHARED "${folder}/version_module.c" "${folder}/version_module.rc")
  target_compile_definitions(${module_target} PRIVATE "BW_TEST_VERSION=${commas}")
  set_target_properties(${module_target} PROPERTIES PREFIX "" OUTPUT_NAME "${module}"
                        RUNTIME_OUTPUT_DIRECTORY "${bw_deploy_fixture_dir}")
  add_dependencies(unit_${name} ${module_target})
endforeach()
set_target_properties(unit_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${bw_deploy_fixture_dir}")

set(bw_deploy_manifest "${CMAKE_CURRENT_BINARY_DIR}/deploy_manifest.utf16")
add_custom_command(
  OUTPUT "${bw_deploy_manifest}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/to_utf16.py"
          "${folder}/fixture_manifest.ini" "${bw_deploy_manifest}"
  DEPENDS "${folder}/fixture_manifest.ini")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/deploy_manifest.rc"
     "505 FILE \"${bw_deploy_manifest}\"\n")
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/deploy_manifest.rc" PROPERTIES
                            OBJECT_DEPENDS "${bw_deploy_manifest}")
target_sources(unit_${name} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/deploy_manifest.rc")

add_executable(bwdeploy "${folder}/tool/bwdeploy.cpp")
target_compile_options(bwdeploy PRIVATE ${BW_WARNINGS})
target_link_options(bwdeploy PRIVATE -municode)
bw_layer_view(bwdeploy engine)
set_target_properties(bwdeploy PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
