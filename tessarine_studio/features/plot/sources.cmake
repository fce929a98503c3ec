# The plot planner: providers, write facades, structure commands, dialogs and the editor's views.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/plot_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/structure_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_dialog_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_scene_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_name_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_plot_to_book.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_editor_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_view_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_view_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_view_switcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_corkboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_outline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_beat_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_inspector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_grid_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_thread_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_grid_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_grid_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_kind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_plot.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_cache_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_actions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_texts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_view_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_grid_model_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_editor_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_dialogs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_grid_views_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_views_test.cpp
)
# Compiled alone: the views keep small file-local painting helpers of the same names, and the
# test programs' other unity batches stay as they are.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/plot_view_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_view_switcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_corkboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_outline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_beat_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_inspector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/plot_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_view_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_views_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Reads payloads through file-wide using-directives.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/plot_operations.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
