# The book export generators: format, fonts, ZIP and XML writers, Delta conversions, EPUB, DOCX and
# the project archive; the author's picture check.
tessarine_add_test(NAME tessarine_book_export_tests LABEL unit UNITY
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/book_format_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fonts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zip_xml_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/delta_convert_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/epub_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/docx_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project_export_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hostile_input_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reproducible_export_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/avatar_picture_test.cpp
  LIBS tessarine_export
  TIMEOUT 600)
if(TARGET tessarine_book_export_tests)
  target_compile_definitions(tessarine_book_export_tests PRIVATE
    BOOK_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data"
    BOOK_FONTS_DIR="${PROJECT_SOURCE_DIR}/assets/fonts")
  # Its file-local run() meets another file's Run in one batch.
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/reproducible_export_test.cpp PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON)
endif()
