# Services: thumbnails (more join as their features land).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/thumbnail_service.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/thumbnail_service_test.cpp
)
# Application updates.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/update_service.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/update_service_test.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/cloud_backup_oauth/sources.cmake)
