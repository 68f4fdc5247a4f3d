# The handler library raw and packed by amzl_pack, embedded in the test executable: the
# container tests damage the packed copy in memory in each way the reader must catch.
set(fixture_dir "${CMAKE_CURRENT_BINARY_DIR}/container_fixtures")
file(MAKE_DIRECTORY "${fixture_dir}")
add_custom_command(
  OUTPUT "${fixture_dir}/handler.amzl"
  COMMAND "${BW_AMZL_PACK}" "${BW_7Z_DLL}" "${fixture_dir}/handler.amzl"
  DEPENDS "${BW_7Z_DLL}" bw_host_tools "${BW_AMZL_PACK}"
  COMMENT "Container test fixture")
file(WRITE "${fixture_dir}/fixtures.rc.tmp"
     "700 FILE \"${BW_7Z_DLL}\"\n701 FILE \"${fixture_dir}/handler.amzl\"\n")
configure_file("${fixture_dir}/fixtures.rc.tmp" "${fixture_dir}/fixtures.rc" COPYONLY)
set_source_files_properties("${fixture_dir}/fixtures.rc" PROPERTIES OBJECT_DEPENDS
                            "${fixture_dir}/handler.amzl;${BW_7Z_DLL}")
target_sources(unit_container PRIVATE "${fixture_dir}/fixtures.rc")
