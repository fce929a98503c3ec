# Text statistics and the AI prompt builders: no widgets.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ai_prompts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_stats.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/ai_prompts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/text_stats_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/model_reply_mutation_test.cpp
)
