# The maker's statistics and download hosts, used where the product's own link file gives
# no address. Scheme and host, no trailing slash; the paths are the product's.
set(BW_STATISTICS_HOST "https://stats.brightwall.example" CACHE STRING
    "Statistics host of the built-in report address (scheme and host, no trailing slash)")
set(BW_DOWNLOAD_HOST "https://download.brightwall.example" CACHE STRING
    "Download host of the built-in download-page address (scheme and host, no trailing slash)")
set(bw_report_generated "${CMAKE_BINARY_DIR}/generated/report")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/report/report_hosts.h.in"
               "${bw_report_generated}/report/report_hosts.h" @ONLY)
target_include_directories(bw_report PRIVATE "${bw_report_generated}")
target_link_libraries(bw_report PUBLIC urlmon)
