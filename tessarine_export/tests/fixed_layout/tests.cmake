# The fixed-layout writers: comic and picture book checks, EPUB and PDF, checked with epubcheck,
# the PDF tools and, for the pages a browser shows, chromium.
tessarine_add_test(NAME tessarine_fixed_layout_export_tests LABEL unit WIDGETS UNITY TIMEOUT 600
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/image_source_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/comic_book_preflight_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/comic_book_epub_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/comic_book_pdf_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_book_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_book_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fixed_layout_tool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fixed_layout_mutation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pdf_stream_problem.cpp
  LIBS tessarine_export)
if(TARGET tessarine_fixed_layout_export_tests)
  target_compile_definitions(tessarine_fixed_layout_export_tests PRIVATE
    FIXED_LAYOUT_FONTS_DIR="${PROJECT_SOURCE_DIR}/assets/fonts")
endif()
if(TARGET tessarine_fixed_layout_export_tests)
  # The mutation test reads every stream back with libqpdf, whose pointers are std::shared_ptr.
  target_link_libraries(tessarine_fixed_layout_export_tests PRIVATE PkgConfig::TESSARINE_QPDF ZLIB::ZLIB)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/fixed_layout_mutation_test.cpp PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/pdf_stream_problem.cpp PROPERTIES
    COMPILE_DEFINITIONS POINTERHOLDER_TRANSITION=4 SKIP_UNITY_BUILD_INCLUSION ON)
  tessarine_qpdf_sources(${CMAKE_CURRENT_LIST_DIR}/pdf_stream_problem.cpp)
endif()
