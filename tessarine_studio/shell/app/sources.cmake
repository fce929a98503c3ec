# Start-up: configuration, the bootstrap with the session restore, the application root and the
# entry point that the host calls.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bootstrap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preference_mirror.cpp
  ${CMAKE_CURRENT_LIST_DIR}/activity_detector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_root.cpp
  ${CMAKE_CURRENT_LIST_DIR}/app_bootstrap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bundled_server.cpp
  ${CMAKE_CURRENT_LIST_DIR}/studio_main.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/app_config_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/bootstrap_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/app_root_locale_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/app_bootstrap_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/activity_detector_test.cpp
)
# Compiled on its own: in a batch it would move every later file of the layer into another one.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/bundled_server.cpp ${CMAKE_CURRENT_LIST_DIR}/activity_detector.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
