# Tasks.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/task_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_board_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_card_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kanban_column.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_manager_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_tasks.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/task_board_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/task_providers_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/task_board_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/task_dialogs_test.cpp
)
# Reads payloads through file-wide using-directives.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/task_operations.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
