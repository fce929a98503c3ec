# The book generators (EPUB, DOCX, Markdown/HTML, project archive).
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/delta_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delta_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_matter_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_images.cpp
  ${CMAKE_CURRENT_LIST_DIR}/avatar_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planning_graph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_export_generator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_file.cpp
)
