# Manuscript structure.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cached_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_structure.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/scene_save_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/cached_tree_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/project_actions_test.cpp
)
# Their file-local helpers would clash with a neighbour's in a unity batch.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/project_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/scene_save_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/project_actions_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
