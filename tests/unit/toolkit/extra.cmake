# Toolkit tests. Helpers that need lines here add them in a block of their own.

# --- Skin images of the drawing tests (made at build time, embedded as resources) ---
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(tk_core_fixture_dir "${CMAKE_CURRENT_BINARY_DIR}/toolkit_fixtures")
set(tk_core_fixture_files
    "${tk_core_fixture_dir}/install_button.png" "${tk_core_fixture_dir}/background.png"
    "${tk_core_fixture_dir}/panel.png" "${tk_core_fixture_dir}/translucent.bmp")
add_custom_command(
  OUTPUT ${tk_core_fixture_files}
  COMMAND Python3::Interpreter "${folder}/make_skin_fixtures.py" "${tk_core_fixture_dir}"
  DEPENDS "${folder}/make_skin_fixtures.py"
  COMMENT "Toolkit test images")
configure_file("${folder}/skin_fixtures.rc.in" "${tk_core_fixture_dir}/skin_fixtures.rc" @ONLY)
set_source_files_properties("${tk_core_fixture_dir}/skin_fixtures.rc" PROPERTIES OBJECT_DEPENDS
                            "${tk_core_fixture_files}")
target_sources(unit_toolkit PRIVATE "${tk_core_fixture_dir}/skin_fixtures.rc")

# --- Images of the frame and shadow tests (made at build time, embedded as resources) ---
set(tk_frame_fixture_dir "${CMAKE_CURRENT_BINARY_DIR}/toolkit_frame_fixtures")
set(tk_frame_fixture_files "${tk_frame_fixture_dir}/shadow.png" "${tk_frame_fixture_dir}/close.png")
add_custom_command(
  OUTPUT ${tk_frame_fixture_files}
  COMMAND Python3::Interpreter "${folder}/make_frame_fixtures.py" "${tk_frame_fixture_dir}"
  DEPENDS "${folder}/make_frame_fixtures.py"
  COMMENT "Toolkit frame test images")
configure_file("${folder}/frame_fixtures.rc.in" "${tk_frame_fixture_dir}/frame_fixtures.rc" @ONLY)
set_source_files_properties("${tk_frame_fixture_dir}/frame_fixtures.rc" PROPERTIES OBJECT_DEPENDS
                            "${tk_frame_fixture_files}")
target_sources(unit_toolkit PRIVATE "${tk_frame_fixture_dir}/frame_fixtures.rc")

# --- The accessibility tests read the tree as a screen reader does, through oleacc ---
target_link_libraries(unit_toolkit PRIVATE oleacc)
