# The language tests read the shipped table as FILE/502 of their own executable, and one
# test runs again in a Chinese (PRC) locale.
set(bw_lang_table_utf16 "${CMAKE_CURRENT_BINARY_DIR}/unit_lang_table.utf16")
add_custom_command(
  OUTPUT "${bw_lang_table_utf16}"
  COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/to_utf16.py"
          "${PROJECT_SOURCE_DIR}/resources/lang_table.ini" "${bw_lang_table_utf16}"
  DEPENDS "${PROJECT_SOURCE_DIR}/resources/lang_table.ini" "${PROJECT_SOURCE_DIR}/tools/to_utf16.py"
  COMMENT "UTF-16 language table for unit_lang")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/unit_lang.rc" "502 FILE \"${bw_lang_table_utf16}\"\n")
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/unit_lang.rc" PROPERTIES OBJECT_DEPENDS
                            "${bw_lang_table_utf16}")
target_sources(unit_${name} PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/unit_lang.rc")

# Wine takes the locale from LC_ALL without a generated system locale, and rewrites the
# prefix's International settings and font substitutes to match while it runs; the next
# run in the usual locale rewrites the substitutes to Wine's own defaults, not the test
# prefix's. So that test has a prefix of its own.
set(bw_locale_prefix "${CMAKE_BINARY_DIR}/wine/lang-locale")
add_test(NAME unit_${name}_locale_prefix
         COMMAND "${CMAKE_CURRENT_SOURCE_DIR}/copy_prefix.sh" "${BW_UNIT_TEMPLATE}" "${bw_locale_prefix}")
set_tests_properties(unit_${name}_locale_prefix PROPERTIES
                     FIXTURES_REQUIRED wine_unit_prefix FIXTURES_SETUP bw_lang_locale_prefix)
add_test(NAME unit_${name}_real_locale
         COMMAND "${CMAKE_COMMAND}" -E env LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
                 "${BW_WINE_RUN}" "${bw_locale_prefix}" $<TARGET_FILE:unit_${name}>
                 --gtest_filter=RealLocale*)
set_tests_properties(unit_${name}_real_locale PROPERTIES FIXTURES_REQUIRED bw_lang_locale_prefix
                     TIMEOUT 600)
