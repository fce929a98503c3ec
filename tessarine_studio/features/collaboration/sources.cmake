# Collaboration.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/collaboration_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_collaboration.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/collaboration_section_test.cpp
)
