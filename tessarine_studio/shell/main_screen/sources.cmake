# The main screen: content frame, update banner and the sections the features registered.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/main_content_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_banner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_screen.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/main_screen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/update_banner_test.cpp
)
