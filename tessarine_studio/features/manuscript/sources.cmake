# The scene and chapter editor.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/spell_check_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rich_spell_checker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document_editor_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_editor_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spell_checked_rich_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/footnote_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spellcheck_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/studio_manuscript_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manuscript_kinds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_manuscript.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/parse_rich_document_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/document_editor_state_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/spell_check_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/studio_save_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/document_editor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/document_tab_test.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/review/sources.cmake)
# Its fixtures share names with the live-reload and studio helpers of a neighbour in a batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/studio_save_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
