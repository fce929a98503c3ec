# World building, notes and planning folders: data, editors and dialogs.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/world_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cached_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_builder_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/note_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planning_folder_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wrap_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tag_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/note_editor_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/note_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_node_editor_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_node_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/template_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/world_node_kind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/note_kind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_world.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/cached_list_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/world_facades_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/world_node_kind_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/note_editor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/world_node_editor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/world_dialogs_test.cpp
)
# Reads payloads through file-wide using-directives.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/world_operations.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
