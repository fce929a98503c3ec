# State providers shared by the studio's features.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/client_provider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connectivity_provider.cpp
)
list(APPEND APP_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/connectivity_provider_test.cpp
)

# Each group of providers keeps its own list beside this one.
file(GLOB _provider_groups CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sources_*.cmake)
foreach(group ${_provider_groups})
  include(${group})
endforeach()
