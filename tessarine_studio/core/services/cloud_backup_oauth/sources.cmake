# Cloud storage sign-in for the server's backups.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cloud_backup_oauth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/oauth_redirect_listener.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/cloud_backup_oauth_test.cpp
)
