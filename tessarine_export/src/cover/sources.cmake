# Print covers: the stored cover, its templates, its wrap arithmetic and checks, the cover PDFs and
# the print files of a prose book.
# Large PNG artwork is read row by row with libpng (Qt decodes images in one piece only).
find_package(PNG REQUIRED)
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/print_cover_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_composition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_text_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_preflight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_pdf_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prose_print_export.cpp)
target_link_libraries(tessarine_export PRIVATE PNG::PNG)
# Each file keeps small JSON helpers of its own.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/print_cover_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_composition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_text_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_preflight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_pdf_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prose_print_export.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Artwork is averaged down over every one of its pixels: unoptimised, a print-size PNG takes
# seconds, in every build and test run.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/cover_image.cpp PROPERTIES COMPILE_OPTIONS -O2
  SKIP_PRECOMPILE_HEADERS ON)
