# Support: the support tickets dialog and its feedback twin (bug reports and feature requests).
tessarine_studio_feature(support DEPENDS manuscript)
# The description box uses the spell-checked rich-text editor and its toolbar.
target_link_libraries(tessarine_feature_support PUBLIC rich_text_editor_view)
if(TESSARINE_BUILD_TESTS)
  tessarine_add_test(NAME tessarine_support_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/report_model_test.cpp
    LIBS tessarine_feature_support)
  tessarine_add_test(NAME tessarine_support_ui_tests LABEL ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/support_dialog_test.cpp
    LIBS tessarine_feature_support Qt6::Test)
endif()
