# The Tools section, the AI editor, manuscript analysis and the two generators; text statistics, the AI prompt
# builders, the AI platform rules and providers, the local model client and the speech service.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ai_prompts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_stats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_platforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_llm_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speech_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tts_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_platform_dropdown.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_platform_badge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_editor_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_editor_results.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_editor_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manuscript_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manuscript_analysis_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tool_widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tools_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_tools.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_art_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_art_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/generator_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/history_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/name_generator_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/name_generator_screen.cpp
)
# Its helper QObject's moc file is included by the source itself.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/local_llm_service.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_prompts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/text_stats_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/model_reply_mutation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_platforms_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/local_llm_service_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/tts_service_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_editor_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/manuscript_report_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/cover_art_model_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/name_generator_model_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/tools_section_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_editor_screen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/manuscript_analysis_screen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/generator_screens_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/history_panel_test.cpp
)
# Their file-local fixtures and helpers have common names: each compiles alone.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_platforms_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/local_llm_service_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/tts_service_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
