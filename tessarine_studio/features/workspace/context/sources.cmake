# The context toolbar beside the workspace's tabs and the corkboard.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/corkboard_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_only_write.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corkboard_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_toolbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_context.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/context_models_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/context_views_test.cpp
)
