# Tools: the Tools section with its AI tools, on-device text statistics, the prompt builders and
# the AI platform rules and local model client that the writing rail shares. A generated cover is
# set on a book through the manuscript structure's writes, a name added to the world building.
tessarine_studio_feature(tools DEPENDS structure world)
# Chips and cards wrap in the editor library's flow layout.
target_link_libraries(tessarine_feature_tools PRIVATE rich_text_editor_view)
# Its own program: it ends its application object with a completion and an update download still
# in flight, and looks at what is left running.
add_executable(tessarine_studio_network_outlives_application_probe
  ${CMAKE_CURRENT_LIST_DIR}/tests/network_outlives_application_probe.cpp)
target_link_libraries(tessarine_studio_network_outlives_application_probe PRIVATE App Qt6::Network QCoro6::Core)
# The thread count is the protocol client probe's own (tessarine_client/tests/threads_named.h).
target_include_directories(tessarine_studio_network_outlives_application_probe PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME tessarine_studio_network_outlives_application_test COMMAND tessarine_studio_network_outlives_application_probe)
set_tests_properties(tessarine_studio_network_outlives_application_test PROPERTIES LABELS unit TIMEOUT 120
  ENVIRONMENT QT_QPA_PLATFORM=offscreen)
