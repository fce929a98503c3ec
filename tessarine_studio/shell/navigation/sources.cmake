# The navigation rail and drawer.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/navigation_rail.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/navigation_entries_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/navigation_rail_test.cpp
)
