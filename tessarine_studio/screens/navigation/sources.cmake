# The sections and the navigation rail and drawer.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tessarine_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigation_rail.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/tessarine_section_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/navigation_rail_test.cpp
)
