# Notifications.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/discussion_poll_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_bell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_list_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_preferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_settings_tab.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_notifications.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/notification_providers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/discussion_poll_service_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/notification_views_test.cpp
)
