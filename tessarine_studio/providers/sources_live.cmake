# Live updates: the project-updates stream that reloads open tabs, and the release-updates stream.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/live_stream_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/live_reload_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/release_update_stream_provider.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/live_reload_stream_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/live_reload_tabs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/release_update_stream_test.cpp
)
