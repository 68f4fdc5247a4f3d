# Tools that run on the build machine while the installer is cross-built. They form a
# project of their own, configured with the host compiler: the cross toolchain is not
# handed down.
include(ExternalProject)

set(BW_HOST_TOOLS_PREFIX "${CMAKE_BINARY_DIR}/host-tools")
# Packs a file into an "amzl" container: ${BW_AMZL_PACK} INPUT OUTPUT.
set(BW_AMZL_PACK "${BW_HOST_TOOLS_PREFIX}/bin/amzl_pack" CACHE INTERNAL "")

ExternalProject_Add(bw_host_tools
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/tools/host"
  BINARY_DIR "${BW_HOST_TOOLS_PREFIX}/build"
  INSTALL_DIR "${BW_HOST_TOOLS_PREFIX}"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
  BUILD_BYPRODUCTS "${BW_AMZL_PACK}")
# Built again only when one of its sources changes (its own dependency tracking then decides
# what is compiled), not on every build.
file(GLOB bw_host_tool_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/host/*")
ExternalProject_Add_StepDependencies(bw_host_tools build ${bw_host_tool_sources})
