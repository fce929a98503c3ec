# The toolbar, its buttons and dialogs, and the editor's texts by locale; screenshots under Xvfb.
tessarine_add_test(NAME rich_text_toolbar_tests LABEL ui XVFB
  SOURCES
    tests/toolbar/dialogs_test.cpp
    tests/toolbar/flow_layout_test.cpp
    tests/toolbar/localizations_test.cpp
    tests/toolbar/screenshots_test.cpp
    tests/toolbar/toolbar_test.cpp
    tests/toolbar/url_sink.h
  LIBS rich_text_editor_view Qt6::Test)
