# The sections of the studio and the way any screen asks for one.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tessarine_section.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/tessarine_section_test.cpp
)
