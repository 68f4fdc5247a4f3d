# The fetch tests answer the installer on a loopback socket of their own.
target_link_libraries(unit_report PRIVATE ws2_32)
