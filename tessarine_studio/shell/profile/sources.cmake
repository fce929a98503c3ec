# The profile card at the foot of the rail and drawer, its menu, Log Out, the edit-profile dialog,
# and an administrator's view as another author (search dialog and banner).
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/profile_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/published_works.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/impersonate_author_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/impersonation_banner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_profile_dialog.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/published_works_test.cpp
)
list(APPEND APP_UI_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/profile_test.cpp
)
# Its file-local fixtures would meet a neighbour's in a batch.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/profile_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
