# Mind maps. The model, layout and Mermaid files use no widgets.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_mermaid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mind_map_patterns.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_mermaid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_actions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/mind_map_patterns_test.cpp
)
