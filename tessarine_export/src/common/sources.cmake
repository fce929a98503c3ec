# Shared by every reader and writer of the export and import formats: the ZIP and XML guards.
find_package(QuaZip-Qt6 REQUIRED)
target_sources(tessarine_export PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/archive_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_reader.cpp
)
target_link_libraries(tessarine_export PUBLIC QuaZip::QuaZip)
if(TESSARINE_BUILD_TESTS)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../../tests/common ${CMAKE_CURRENT_BINARY_DIR}/common_tests)
endif()
