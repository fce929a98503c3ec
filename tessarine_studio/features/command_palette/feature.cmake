# The command palette: the search field over the main screen that creates, imports, exports,
# jumps to a section and opens any of the author's records, and the actions behind its commands.
# The workspace gives the active tab and opens hits; mind maps and boards give their new dialogs.
tessarine_studio_feature(command_palette DEPENDS structure tasks world timeline plot export workspace mind_map boards)
if(TESSARINE_BUILD_TESTS)
  # The feature's own program: its tests build without reshuffling the studio's shared ones.
  tessarine_add_test(NAME tessarine_command_palette_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/power_bar_commands_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/power_bar_resolvers_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/power_bar_state_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/power_bar_overlay_test.cpp
    LIBS App Qt6::Test)
  target_include_directories(tessarine_command_palette_tests PRIVATE ${PROJECT_SOURCE_DIR})
endif()
