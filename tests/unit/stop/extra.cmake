# The stop tests start copies of a stand-in program under the product's names, own
# windows of the product's classes and run real services. Those suites run in a prefix
# of their own under a virtual display (window classes and notification-area icons need
# one; the shared prefix uses the display-less graphics driver, whose notification area
# takes no icons); the process-table and self-protection suites also run in the shared prefix.
add_dependencies(unit_${name} bw_program_helper)
# The old-service stop talks to a stand-in tray, the one the tray suite uses.
target_sources(unit_${name} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/unit/support/tray/fake_tray.cpp")

set(bw_stop_prefix "${CMAKE_BINARY_DIR}/wine/stop-private")
add_test(NAME unit_stop_private_prefix
         COMMAND sh -c "'${CMAKE_CURRENT_SOURCE_DIR}/copy_prefix.sh' '${BW_UNIT_TEMPLATE}' '${bw_stop_prefix}' && export WINEPREFIX='${bw_stop_prefix}' WINEDEBUG=-all && { wine reg delete 'HKCU\\Software\\Wine\\Drivers' /v Graphics /f >/dev/null 2>&1; wineserver -w; }")
set_tests_properties(unit_stop_private_prefix PROPERTIES
                     FIXTURES_REQUIRED wine_unit_prefix FIXTURES_SETUP bw_stop_private)
add_test(NAME unit_stop_private
         COMMAND xvfb-run -a -s "-screen 0 1024x768x24" "${CMAKE_COMMAND}" -E env
                 BW_STOP_PRIVATE_PREFIX=1 "${BW_WINE_RUN}" "${bw_stop_prefix}"
                 $<TARGET_FILE:unit_${name}>)
set_tests_properties(unit_stop_private PROPERTIES
                     FIXTURES_REQUIRED bw_stop_private RESOURCE_LOCK bw_stop_private TIMEOUT 300)
