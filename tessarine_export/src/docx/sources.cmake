# Word documents of books.
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/docx_generator.cpp
)
