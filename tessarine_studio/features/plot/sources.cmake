# The plot planner: providers, write facades, structure commands and their dialogs.
list(APPEND APP_SOURCES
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
  ${CMAKE_CURRENT_LIST_DIR}/register_plot.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_cache_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_actions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_texts_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_editor_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/plot_dialogs_test.cpp
)
