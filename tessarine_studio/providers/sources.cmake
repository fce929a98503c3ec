# State providers shared by the studio's features.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/client_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connectivity_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_reachability.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/connectivity_provider_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/server_reachability_test.cpp
)
# Compiled on its own: joining a batch would regroup the others and pair up their local helpers.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/server_reachability_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# Each group of providers keeps its own list beside this one.
file(GLOB _provider_groups CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sources_*.cmake)
foreach(group ${_provider_groups})
  include(${group})
endforeach()
