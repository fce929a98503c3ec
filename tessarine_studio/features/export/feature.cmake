# Export: the prose, project and screenplay export dialogs, the Import / Export section, the
# book formats (builder, dialog, shared gallery), the book preview and the font loader the
# generators read through.
# Assigning a format to a book goes through the manuscript structure's project actions.
tessarine_studio_feature(export DEPENDS structure fixed_layout)
# The print preview shows the interior and the cover wrap with Qt's PDF view.
# The fixed-layout EPUB preview draws the EPUB's own balloon drawings.
find_package(Qt6 REQUIRED COMPONENTS PdfWidgets Svg)
# Every program that links App, in whatever folder, must find it by name.
set_target_properties(Qt6::Pdf Qt6::PdfWidgets Qt6::Svg PROPERTIES IMPORTED_GLOBAL TRUE)
target_link_libraries(tessarine_feature_export PUBLIC tessarine_export Qt6::PdfWidgets Qt6::Svg)
# App takes the features' objects whole and links only what it names; it is defined after the
# features, so the PDF view is added to it once this folder has been read.
cmake_language(DEFER CALL target_link_libraries App PUBLIC Qt6::PdfWidgets Qt6::Svg)
if(TESSARINE_BUILD_TESTS)
  # The feature's own program: its tests build without reshuffling the studio's shared programs.
  tessarine_add_test(NAME tessarine_export_screens_tests LABEL ui WIDGETS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/export_rules_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/book_formats_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/export_dialogs_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/format_screens_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/export_downloads_test.cpp
    LIBS App)
  # The canned server is the protocol client's loopback peer ("tessarine_client/tests/…").
  target_include_directories(tessarine_export_screens_tests PRIVATE ${PROJECT_SOURCE_DIR}
                             ${PROJECT_SOURCE_DIR}/tests/support)
endif()
