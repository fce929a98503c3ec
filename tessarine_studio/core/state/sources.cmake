# The reactive state container.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/guarded.cpp
  ${CMAKE_CURRENT_LIST_DIR}/provider_container.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consumer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget_binding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_lane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/autosave_timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/container_lifetime.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/provider_container_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/consumer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/guarded_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/signal_wait_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/save_lane_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/widget_binding_test.cpp
)
