# The sign-in page: the e-mail flow, the branding panel and the forced password change.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/password_requirements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/email_sign_in_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sign_in_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/email_sign_in_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/branding_panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/force_password_change_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sign_in_screen.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/password_requirements_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/email_sign_in_controller_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/sign_in_screen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/sign_in_screenshots_test.cpp
)
