# The data side of the server: the record store and every endpoint method beyond sign-in.
# Included by server/CMakeLists.txt, so CMAKE_CURRENT_BINARY_DIR is <build>/server.

find_program(TESSARINE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TESSARINE_PYTHON)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(TESSARINE_PYTHON ${Python3_EXECUTABLE})
endif()

set(_schema_dir ${CMAKE_CURRENT_LIST_DIR}/../../../tessarine_client/schema)
set(_schema_embed ${CMAKE_CURRENT_LIST_DIR}/../../generator/embed_schema.py)
set(_schema_out ${CMAKE_CURRENT_BINARY_DIR}/generated/schema_data.cpp)
file(GLOB _schema_files CONFIGURE_DEPENDS ${_schema_dir}/records/*.json ${_schema_dir}/endpoints/*.json)

# The schema is read at start from one embedded JSON text: cheap to compile, one parse.
add_custom_command(
  OUTPUT ${_schema_out}
  COMMAND ${TESSARINE_PYTHON} ${_schema_embed} --schema ${_schema_dir} --out ${_schema_out}
  DEPENDS ${_schema_embed} ${_schema_files}
  COMMENT "Embedding the protocol schema in the server"
  VERBATIM)

set(SERVER_DATA_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/access_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/admin_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cloud_backup_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/comic_book_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cover_composition_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/creative_review_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_key_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ai_tool_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/discussion_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/generic_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/illustration_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/manuscript_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notification_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_book_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planning_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schema_catalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenplay_pdf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_design_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/social_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/support_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/team_task_methods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quest_methods.cpp
  ${_schema_out}
)
set(SERVER_DATA_INCLUDE_DIRS)

set(SERVER_DATA_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_access_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_borrowed_id_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_access_rules_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_upload_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_manuscript_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_methods_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_timeline_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_team_tasks_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_quests_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_plot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_screenplay_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_comic_book_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_creative_review_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_review_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_plot_thread_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_world_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_export_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_ai_keys_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_cloud_backup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_ai_tools_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_color_scheme_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_notifications_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_picture_book_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_illustration_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_cover_composition_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_discussion_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_social_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_admin_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../../tests/data_support_test.cpp
)
