# Dashboard: the author's overview (library, quests, tasks, community, the writing heat map and
# the recent activity) and the activity log section.
tessarine_studio_feature(dashboard DEPENDS tasks social)
if(TESSARINE_BUILD_TESTS)
  tessarine_add_test(NAME tessarine_dashboard_tests LABEL unit WIDGETS
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/dashboard_figures_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/heat_map_test.cpp
    LIBS tessarine_feature_dashboard)
  tessarine_add_test(NAME tessarine_dashboard_ui_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/dashboard_section_test.cpp
    LIBS tessarine_feature_dashboard Qt6::Test)
  target_include_directories(tessarine_dashboard_ui_tests PRIVATE ${PROJECT_SOURCE_DIR})
endif()
