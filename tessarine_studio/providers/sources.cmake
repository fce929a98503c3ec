# State providers shared by the studio's features.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/connectivity_provider.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/connectivity_provider_test.cpp
)
