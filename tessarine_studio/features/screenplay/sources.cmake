# The script editor. The block conversions, providers and facade use no widgets.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_operations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_element_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_page_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_element_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_title_page_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_studio_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_rail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_beat_board.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_series_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/creative_review.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_review_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_export_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_imports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_project_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_workspace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_kinds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_screenplay.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/screenplay_actions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/screenplay_studio_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/screenplay_rows_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/script_editor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/screenplay_studio_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/screenplay_export_progress_test.cpp
)
# Reads payloads through file-wide using-directives.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/screenplay_operations.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
