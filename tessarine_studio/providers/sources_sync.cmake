# The write queue and cache warming.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/write_queue_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_warming_provider.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/write_queue_provider_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/cache_warming_provider_test.cpp
)
