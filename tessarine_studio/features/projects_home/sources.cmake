# The Projects home.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/projects_home_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/projects_home_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_projects_home.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/projects_home_model_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/projects_home_screen_test.cpp
)
