# EPUB 3 books and the book preview.
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/epub_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/epub_content.cpp
)
