# The writing rail: tools and their stored state, the panels' figures, the rail and its panels.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/writing_tool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rail_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/goals_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manuscript_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_text_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_right_toolbar_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rail_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_tag_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rail_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rail_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_panel_logic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_assist_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_chat_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_aloud_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/goals_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tags_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/info_panels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/writing_rail.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_right_toolbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rail_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_book_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_writing_rail.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/rail_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/goals_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/manuscript_search_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/panel_texts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/rail_host_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_panel_logic_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/writing_rail_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_panels_test.cpp
)
# Their file-local fixtures have common names: each compiles alone.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_panel_logic_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_panels_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
