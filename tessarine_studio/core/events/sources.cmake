# The application event bus and the application events.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/activity_logger.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/activity_logger_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/app_events_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/event_bus_test.cpp
)
