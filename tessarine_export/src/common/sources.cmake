# Shared by every reader and writer of the export and import formats: the ZIP and XML guards, the
# ZIP writer and XML text cleaning.
find_package(QuaZip-Qt6 REQUIRED)
find_package(ZLIB REQUIRED)
target_sources(tessarine_codecs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/archive_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_text.cpp
)
target_link_libraries(tessarine_codecs PUBLIC QuaZip::QuaZip PRIVATE ZLIB::ZLIB)
if(TESSARINE_BUILD_TESTS)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../../tests/common ${CMAKE_CURRENT_BINARY_DIR}/common_tests)
endif()
