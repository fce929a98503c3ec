# Dashboard.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dashboard_figures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/heat_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/activity_log_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dashboard_section.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_dashboard.cpp
)
