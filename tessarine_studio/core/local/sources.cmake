# The cache store and the offline operation queue.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cache_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_store_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fetch_with_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operation_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operation_dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operation_payload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_id_map.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/cache_store_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/fetch_with_cache_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/operation_queue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/temp_id_map_test.cpp
)
