# Print covers: the stored cover, its wrap arithmetic and checks, the wrap PDF and the print files
# of a prose book.
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/print_cover_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_composition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_preflight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_pdf_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prose_print_export.cpp)
# Each file keeps small JSON helpers of its own.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/print_cover_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_composition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_preflight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_pdf_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prose_print_export.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
