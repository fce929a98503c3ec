# The context toolbar beside the workspace's tabs, the corkboard and the plot grid.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/corkboard_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_grid_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_thread_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corkboard_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_grid_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_grid_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_toolbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_context.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/context_models_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/context_views_test.cpp
)
