# The project tree: rows, section roots, updates, expansion, menus, commands and drag and drop.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ws_node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_node_kinds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_structure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_expansion_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_drop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_row_delegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_section_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workspace_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tree_commands.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ws_node_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/tree_structure_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/tree_menu_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/workspace_tree_test.cpp
)
