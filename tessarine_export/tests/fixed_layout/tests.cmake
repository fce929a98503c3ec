# The fixed-layout writers: comic checks, EPUB and PDF, checked with epubcheck and the PDF tools.
tessarine_add_test(NAME tessarine_fixed_layout_export_tests LABEL unit WIDGETS UNITY TIMEOUT 600
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/comic_book_preflight_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/comic_book_epub_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/comic_book_pdf_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fixed_layout_tool_test.cpp
  LIBS tessarine_export)
if(TARGET tessarine_fixed_layout_export_tests)
  target_compile_definitions(tessarine_fixed_layout_export_tests PRIVATE
    FIXED_LAYOUT_FONTS_DIR="${PROJECT_SOURCE_DIR}/assets/fonts")
endif()
