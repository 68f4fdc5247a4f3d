# Two builds of one commit give byte-identical files: no link time in the PE headers, and one
# time for every time a build writes into a file (the maker's signatures, the payload's
# entries). That time is SOURCE_DATE_EPOCH when it is set, else the commit's time, taken
# each time the build folder is configured.
find_package(Git QUIET)

set(BW_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(BW_SOURCE_DATE_EPOCH STREQUAL "" AND GIT_EXECUTABLE)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE BW_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
endif()
if(NOT BW_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(WARNING "No SOURCE_DATE_EPOCH and no commit time: signatures and payload entries "
                  "carry the build's time, so this build cannot be reproduced")
  set(BW_SOURCE_DATE_EPOCH "")
endif()

# The prefix of a command that writes such times.
set(BW_WITH_SOURCE_DATE "")
if(BW_SOURCE_DATE_EPOCH)
  set(BW_WITH_SOURCE_DATE "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${BW_SOURCE_DATE_EPOCH}")
endif()

# The linker would write the time of the link into the PE header and the export directory.
set(BW_NO_LINK_TIME -Wl,--no-insert-timestamp)
add_link_options(${BW_NO_LINK_TIME})
