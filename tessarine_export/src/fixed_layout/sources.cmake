# Fixed-layout books: the comic export model, its checks and the comic EPUB and PDF writers; the
# picture book print PDF, its EPUB through the comic writer, and the accessibility audit.
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_models.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_preflight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_epub_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_colors.cpp)
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/print_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/print_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_pdf_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_pdf_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_epub_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_accessibility_audit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_json.cpp)
