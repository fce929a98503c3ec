# The prose book PDF, its blocks from Delta text, and the print package.
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pdf_delta_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pdf_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/prose_print_package_generator.cpp)
target_link_libraries(tessarine_export PUBLIC tessarine_client)
