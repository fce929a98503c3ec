# Command palette.
list(APPEND APP_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/power_bar_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/power_bar_resolvers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/power_bar_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/power_bar_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/power_bar_overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/register_command_palette.cpp
)
