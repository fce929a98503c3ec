# The registries features fill at start-up, and the commands the screens call through them.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/kind_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kind_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/studio_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tab_content.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_entries.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/kind_events_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/registries_test.cpp
)
