# Onboarding.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_wizard_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_onboarding.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/setup_wizard_steps_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/setup_wizard_dialog_test.cpp
)
