# The registration depends on the Windows version GetVersionExW reports, which depends on
# the program's manifest: the suite carries the installer's, so that it sees Windows 8.1
# and 10 as the installer does.
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/register_manifest.rc"
     "1 24 \"${PROJECT_SOURCE_DIR}/resources/installer.manifest\"\n")
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/register_manifest.rc" PROPERTIES
                            OBJECT_DEPENDS "${PROJECT_SOURCE_DIR}/resources/installer.manifest")
target_sources(unit_${name} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/register_manifest.rc")
