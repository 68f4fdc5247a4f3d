# The tray protocol's C++ code is generated from nvtray.thrift at build time with
# Debian's compiler; only the client and processor classes are wanted (no skeletons), and
# no stream operators: they alone brought the C++ library's iostream and locale code in.
# Each service's file is then cut into its parts (tools/split_generated.py), so that a
# program links only the client or processor it uses.
set(bw_trayipc_idl "${CMAKE_CURRENT_SOURCE_DIR}/trayipc/nvtray.thrift")
set(bw_trayipc_gen "${CMAKE_BINARY_DIR}/generated/trayipc")
set(bw_trayipc_splitter "${PROJECT_SOURCE_DIR}/tools/split_generated.py")
set(bw_trayipc_sources "${bw_trayipc_gen}/nvtray_types.cpp")
foreach(service NvTrayService NvTrayClient)
  foreach(part client concurrent processor calls answers)
    list(APPEND bw_trayipc_sources "${bw_trayipc_gen}/parts/${service}_${part}.cpp")
  endforeach()
endforeach()
set(bw_trayipc_headers "${bw_trayipc_gen}/NvTrayService.h" "${bw_trayipc_gen}/NvTrayClient.h"
                       "${bw_trayipc_gen}/nvtray_types.h")

add_custom_command(
  OUTPUT ${bw_trayipc_sources} ${bw_trayipc_headers}
  COMMAND ${CMAKE_COMMAND} -E make_directory "${bw_trayipc_gen}"
  COMMAND "${BW_THRIFT_COMPILER}" --gen cpp:no_skeleton,no_ostream_operators -out "${bw_trayipc_gen}" "${bw_trayipc_idl}"
  COMMAND Python3::Interpreter "${bw_trayipc_splitter}" "${bw_trayipc_gen}/NvTrayService.cpp"
          "${bw_trayipc_gen}/parts"
  COMMAND Python3::Interpreter "${bw_trayipc_splitter}" "${bw_trayipc_gen}/NvTrayClient.cpp"
          "${bw_trayipc_gen}/parts"
  DEPENDS "${bw_trayipc_idl}" "${bw_trayipc_splitter}"
  COMMENT "Generating the tray protocol from nvtray.thrift"
  VERBATIM)

# Generated code is the compiler's, not ours: it is not held to the project's warnings.
set_source_files_properties(${bw_trayipc_sources} PROPERTIES GENERATED TRUE COMPILE_OPTIONS "-w")
target_sources(bw_trayipc PRIVATE ${bw_trayipc_sources})
target_include_directories(bw_trayipc SYSTEM PUBLIC "${bw_trayipc_gen}")
target_link_libraries(bw_trayipc PUBLIC bw_dep_thrift)
