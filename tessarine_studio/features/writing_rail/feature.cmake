# The writing rail beside the scene and chapter editor, its panels, and the studios' right rail.
tessarine_studio_feature(writing_rail DEPENDS manuscript tools timeline workspace world)
# The blog copy converts Delta with the export library's Markdown and HTML writers.
target_link_libraries(tessarine_feature_writing_rail PUBLIC tessarine_export)

# Searches a folder of scene texts from the command line, as the benchmark against rg needs.
# The search alone, without the studio's libraries: a run is mostly start-up, as rg's is.
add_executable(tessarine-manuscript-search ${CMAKE_CURRENT_LIST_DIR}/tools/manuscript_search_tool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manuscript_search.cpp)
tessarine_target_defaults(tessarine-manuscript-search)
target_include_directories(tessarine-manuscript-search PRIVATE ${TESSARINE_STUDIO_DIR})
target_link_libraries(tessarine-manuscript-search PRIVATE tessarine_client Qt6::Core)
if(TESSARINE_BUILD_TESTS)
  add_test(NAME tessarine_manuscript_search_tool_test
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/tools/manuscript_search_tool_test.py
            $<TARGET_FILE:tessarine-manuscript-search>)
  set_tests_properties(tessarine_manuscript_search_tool_test PROPERTIES LABELS unit TIMEOUT 120)
endif()
