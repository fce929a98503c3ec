# The core data providers: current author, projects, navigation state and the author's writes.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/current_author.cpp
  ${CMAKE_CURRENT_LIST_DIR}/author_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_formats_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fetch_retry_delay_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/impersonation_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigation_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_providers.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/core_providers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/project_providers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/navigation_provider_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/author_actions_test.cpp
)
