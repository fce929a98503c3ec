# The Projects home.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/projects_home_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_section_new.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/projects_home_model_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/project_section_new_test.cpp
)
