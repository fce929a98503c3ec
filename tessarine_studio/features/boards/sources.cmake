# Research boards. The model, geometry, canvas state, entity-link and template files use no widgets.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/research_board_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_canvas_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/entity_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/research_board_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_image_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_canvas_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/research_board_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/research_board_kind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_boards.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/board_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/board_geometry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/board_canvas_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/research_board_data_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/board_editor_test.cpp
)
# Reads payloads through file-wide using-directives.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/research_board_operations.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
