# The start-up screens: splash, start-up error, and the parts the sign-in page shares with them.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/startup_widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup_error_screen.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/startup_screens_test.cpp
)
