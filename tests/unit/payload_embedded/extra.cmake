# Links the installer's own resource script, so the test unpacks exactly the handler
# library and payload archive the installer carries, and names the folders they were
# made from so the results can be compared with them.
target_sources(unit_payload_embedded PRIVATE "${BW_RES_DIR}/installer.rc")
set_source_files_properties("${BW_RES_DIR}/installer.rc" PROPERTIES OBJECT_DEPENDS
                            "${BW_RESOURCE_FILES}")
add_dependencies(unit_payload_embedded bw_resources)
if(BW_PRODUCT_DIR)
  set(embedded_product_dir "${BW_PRODUCT_DIR}")
else()
  set(embedded_product_dir "${BW_SAMPLE_PRODUCT_DIR}")
endif()
target_compile_definitions(unit_payload_embedded PRIVATE
                           "BW_TEST_RES_DIR=\"${BW_RES_DIR}\""
                           "BW_TEST_PRODUCT_DIR=\"${embedded_product_dir}\""
                           "BW_TEST_HANDLER_DLL=\"${BW_7Z_DLL}\"")
