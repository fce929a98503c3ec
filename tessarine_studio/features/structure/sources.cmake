# Manuscript structure.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/manuscript_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cached_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parse_rich_document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/front_matter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/structure_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/structure_choices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/create_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/rename_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/edit_book_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/project_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/custom_page_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/structure_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_structure.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/scene_save_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/cached_tree_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/project_actions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/front_matter_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/structure_dialogs_test.cpp
)
# Their file-local helpers would clash with a neighbour's in a unity batch.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/project_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/structure_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/create_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/rename_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/edit_book_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/project_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs/custom_page_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/scene_save_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/project_actions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/structure_dialogs_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Reads payloads through file-wide using-directives.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/manuscript_operations.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
