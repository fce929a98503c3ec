# Social: the community section — the author directory and favourites, the author's blog and its
# post editor, discussions with votes and comments, and the moderators' queue.
tessarine_studio_feature(social DEPENDS manuscript world structure)
# The post editor uses the spell-checked rich-text editor and its toolbar.
target_link_libraries(tessarine_feature_social PUBLIC rich_text_editor_view)
if(TESSARINE_BUILD_TESTS)
  # The feature's own programs: its tests build without reshuffling the studio's shared ones.
  tessarine_add_test(NAME tessarine_social_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/discussion_text_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/discussion_providers_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/blog_and_directory_test.cpp
    LIBS tessarine_feature_social)
  tessarine_add_test(NAME tessarine_social_ui_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/discussions_tab_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/blog_and_authors_tabs_test.cpp
    LIBS tessarine_feature_social Qt6::Test)
  # The canned server of the provider tests lives with the protocol client's tests.
  target_include_directories(tessarine_social_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_include_directories(tessarine_social_ui_tests PRIVATE ${PROJECT_SOURCE_DIR})
endif()
