# The top window bar, its search and refresh button, and the narrow-window bar.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/top_bar_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/refresh_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/top_window_bar.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/top_bar_model_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/top_window_bar_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/search_bar_test.cpp
)
