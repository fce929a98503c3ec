# Quests.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/quest_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/celebration_overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quests_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_quests.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/quest_model_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/celebration_overlay_test.cpp
)
