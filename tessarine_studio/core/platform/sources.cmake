# Method channels to native code and the registry of the host's platform services.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/method_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url_launcher.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/method_channel_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/platform_services_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/url_launcher_test.cpp
)
