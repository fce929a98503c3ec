# The offline banner and the sync-conflict dialog.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/offline_banner_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/offline_banner.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/offline_banner_model_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/offline_banner_test.cpp
)
