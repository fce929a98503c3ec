# Fixed-layout books: the comic export model the comic and picture book writers read.
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_models.cpp)
