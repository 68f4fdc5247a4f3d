# The end-to-end tests drive the installer's tray session through this small program,
# which makes the requests exactly as the install worker does.
add_executable(tray_session_probe "${folder}/probe/tray_session_probe.cpp")
target_compile_options(tray_session_probe PRIVATE ${BW_WARNINGS})
target_link_options(tray_session_probe PRIVATE -municode)
bw_layer_view(tray_session_probe trayipc)
set_target_properties(tray_session_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                      "${CMAKE_BINARY_DIR}/tests")

# The stand-in tray, shared with the stop suite.
target_sources(unit_${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/unit/support/tray/fake_tray.cpp")
