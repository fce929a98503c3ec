# The PDF layout kit: pages, flows and text on QPdfWriter, the font cache and the page-box pass.
find_package(Qt6 REQUIRED COMPONENTS Gui)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TESSARINE_QPDF REQUIRED IMPORTED_TARGET libqpdf)
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/font_bytes_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pdf_font_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pdf_font_fallback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pdf_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pdf_page_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_pdf_writer.cpp)
target_link_libraries(tessarine_export PUBLIC Qt6::Gui PRIVATE PkgConfig::TESSARINE_QPDF)
# qpdf's pointer type is its std::shared_ptr form.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/pdf_page_boxes.cpp PROPERTIES
  COMPILE_DEFINITIONS POINTERHOLDER_TRANSITION=4 SKIP_UNITY_BUILD_INCLUSION ON)
target_sources(tessarine_export PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pdf_jpeg_pass.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/pdf_jpeg_pass.cpp PROPERTIES
  COMPILE_DEFINITIONS POINTERHOLDER_TRANSITION=4 SKIP_UNITY_BUILD_INCLUSION ON)
tessarine_qpdf_sources(${CMAKE_CURRENT_LIST_DIR}/pdf_page_boxes.cpp ${CMAKE_CURRENT_LIST_DIR}/pdf_jpeg_pass.cpp)
