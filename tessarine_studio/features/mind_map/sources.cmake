# Mind maps. The model, layout, Mermaid, canvas model and painter files use no widgets.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_mermaid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_patterns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_canvas_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_canvas_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_save_chain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_live.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_kind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_mind_map.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_mermaid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_actions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_patterns_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_canvas_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_live_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_editor_test.cpp
)
# Reads payloads through file-wide using-directives.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/mind_map_operations.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
