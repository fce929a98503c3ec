# The data providers every feature shares: client and connectivity, the current author, projects,
# navigation state and the author's writes; live updates; the write queue and cache warming.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/client_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connectivity_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_reachability.cpp
  ${CMAKE_CURRENT_LIST_DIR}/current_author.cpp
  ${CMAKE_CURRENT_LIST_DIR}/author_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/book_formats_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/creative_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fetch_retry_delay_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/impersonation_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/navigation_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/project_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/public_site.cpp
  ${CMAKE_CURRENT_LIST_DIR}/live_stream_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/live_reload_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_write_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_writes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/release_update_stream_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/write_queue_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_warming_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user_data_refresh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/team_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/presence_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quest_providers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_editors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_report_provider.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/connectivity_provider_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/server_reachability_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/core_providers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/project_providers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/navigation_provider_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/author_actions_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/live_reload_stream_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/live_reload_tabs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/release_update_stream_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/write_queue_provider_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/record_writes_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/cache_warming_provider_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/team_providers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/presence_provider_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/quest_tracker_test.cpp
)
# Compiled on its own: its local helpers share names with the batch's.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/server_reachability_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
