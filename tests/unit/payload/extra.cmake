# Fixture archives made at build time with the host 7zz, and the handler library packed
# by amzl_pack, all embedded in the test executable as FILE resources.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(fixture_dir "${CMAKE_CURRENT_BINARY_DIR}/payload_fixtures")
set(fixture_names handler.amzl handler_damaged.amzl tree.7z nameless.7z crc.7z encrypted.7z
                  encrypted_headers.7z escape.7z not_an_archive.7z)
set(fixture_files "")
foreach(fixture ${fixture_names})
  list(APPEND fixture_files "${fixture_dir}/${fixture}")
endforeach()
add_custom_command(
  OUTPUT ${fixture_files}
  COMMAND Python3::Interpreter "${folder}/make_fixtures.py" "${BW_SEVENZIP_HOST}"
          "${BW_AMZL_PACK}" "${BW_7Z_DLL}" "${fixture_dir}"
  DEPENDS "${folder}/make_fixtures.py" "${BW_7Z_DLL}" bw_host_tools "${BW_AMZL_PACK}"
  COMMENT "Payload test fixtures")
configure_file("${folder}/fixtures.rc.in" "${fixture_dir}/fixtures.rc" @ONLY)
set_source_files_properties("${fixture_dir}/fixtures.rc" PROPERTIES OBJECT_DEPENDS
                            "${fixture_files}")
target_sources(unit_payload PRIVATE "${fixture_dir}/fixtures.rc")
