# The docking workspace.
include(${CMAKE_CURRENT_LIST_DIR}/docking/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/context/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tree/sources.cmake)
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/workspace_tab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workspace_layout_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workspace_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workspace_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tab_content_factory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workspace_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workspace_tree_sheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workspace_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_workspace.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/workspace_tab_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/workspace_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/workspace_keys_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/workspace_section_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/throwaway_kind_test.cpp
)
