# Small helpers used all over the interface.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/image_url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/responsive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/string_extension.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/utils_test.cpp
)
