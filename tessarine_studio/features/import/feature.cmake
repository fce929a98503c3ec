# Imports into the project: the Word, Markdown and Scrivener dialogs and their runs, and the
# Final Draft review dialog. The readers beside them are a plain library of their own.
tessarine_studio_feature(import DEPENDS structure screenplay)
target_link_libraries(tessarine_feature_import PUBLIC tessarine_import_readers tessarine_export)

# The runs against recording facades and the dialogs driven offscreen.
tessarine_add_test(NAME tessarine_import_tests LABEL ui WIDGETS
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/manuscript_import_run_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/scrivener_import_run_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/fdx_import_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/manuscript_import_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/docx_round_trip_test.cpp
  LIBS tessarine_feature_import)
if(TARGET tessarine_import_tests)
  target_include_directories(tessarine_import_tests PRIVATE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/tessarine_export/tests/common)
  target_compile_definitions(tessarine_import_tests PRIVATE
    IMPORT_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/tests/data"
    READER_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/readers/tests/data")
endif()
