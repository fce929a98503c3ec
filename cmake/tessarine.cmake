# Build helpers shared by every module: warnings, ccache, precompiled headers, tests.

find_program(TESSARINE_CCACHE ccache)
if(TESSARINE_CCACHE)
  # Sloppiness lets ccache hit with precompiled headers; the base dir and no directory hash let
  # several build trees of one checkout share their objects.
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${TESSARINE_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# The fastest linker this machine has: mold, else lld (lld first in debug builds), else the
# compiler's default.
# -DTESSARINE_LINKER=default (or mold, lld) chooses one.
set(TESSARINE_LINKER auto CACHE STRING "Linker: auto (mold, else lld, else the default), mold, lld or default")
include(CheckLinkerFlag)
set(TESSARINE_LINKER_USED default)
if(TESSARINE_LINKER STREQUAL "auto" AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  # Valgrind (3.19) cannot read the split debug information of a mold-linked program.
  set(_linkers lld mold)
elseif(TESSARINE_LINKER STREQUAL "auto")
  set(_linkers mold lld)
elseif(NOT TESSARINE_LINKER STREQUAL "default")
  set(_linkers ${TESSARINE_LINKER})
endif()
foreach(_linker ${_linkers})
  check_linker_flag(CXX "-fuse-ld=${_linker}" TESSARINE_HAS_LINKER_${_linker})
  if(TESSARINE_HAS_LINKER_${_linker})
    add_link_options(-fuse-ld=${_linker})
    set(TESSARINE_LINKER_USED ${_linker})
    break()
  endif()
endforeach()
message(STATUS "Linker: ${TESSARINE_LINKER_USED}")

# Debug builds keep their debug information beside the objects (.dwo) instead of copying it into
# every library and program, with an index so that gdb still starts quickly.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options($<$<CONFIG:Debug>:-gsplit-dwarf>)
  # Compressed debug sections: a fifth of the size in the .dwo files, no slower to compile.
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-gz TESSARINE_HAS_GZ)
  if(TESSARINE_HAS_GZ)
    add_compile_options($<$<CONFIG:Debug>:-gz>)
    add_link_options($<$<CONFIG:Debug>:-gz>)
  endif()
  if(NOT TESSARINE_LINKER_USED STREQUAL "default")
    add_compile_options($<$<CONFIG:Debug>:-ggnu-pubnames>)
    add_link_options($<$<CONFIG:Debug>:LINKER:--gdb-index>)
  endif()
endif()

# The project's own libraries (the protocol client, the editor, the exporters, the readers, the
# server's core) are shared objects in debug builds: the hundred test programs, benchmarks and
# tools then load one copy each instead of each linking its own, which keeps links short and the
# build folder small. Release, package and fuzz builds link them statically.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(TESSARINE_LIBRARY_TYPE SHARED)
else()
  set(TESSARINE_LIBRARY_TYPE STATIC)
endif()

# tessarine_library(<name> [sources…]): one of those libraries. Installed beside the studio's own
# library when shared (see host/CMakeLists.txt), where the programs find it.
function(tessarine_library name)
  add_library(${name} ${TESSARINE_LIBRARY_TYPE} ${ARGN})
  if(TESSARINE_LIBRARY_TYPE STREQUAL "SHARED")
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
    set_property(GLOBAL APPEND PROPERTY TESSARINE_SHARED_LIBRARIES ${name})
  endif()
endfunction()

# tessarine_program_libraries(<list variable>): in debug builds a program that names one of the
# studio's layers (tessarine_core, tessarine_ui, tessarine_shell, tessarine_feature_…) links the
# shared App, which holds them all, instead of its own copy of the layer and all it depends on.
function(tessarine_program_libraries var)
  if(TESSARINE_LIBRARY_TYPE STREQUAL "SHARED")
    set(_libs ${${var}})
    list(TRANSFORM _libs REPLACE "^tessarine_(core|ui|shell|feature_[A-Za-z0-9_]+)$" App)
    list(REMOVE_DUPLICATES _libs)
    set(${var} ${_libs} PARENT_SCOPE)
  endif()
endfunction()

# Debug builds keep line tables only (-g1) unless configured with -DTESSARINE_DEBUG_INFO=full:
# backtraces, breakpoints and stepping by file and line work, but gdb cannot show local variables.
# Full information makes each of the studio's units about a fifth slower to compile, which every
# fresh build and every CI run pays; a developer who inspects variables turns it on once (the
# setting stays in the build folder's cache).
set(TESSARINE_DEBUG_INFO lines CACHE STRING "Debug information in debug builds: lines (-g1) or full (-g)")
set_property(CACHE TESSARINE_DEBUG_INFO PROPERTY STRINGS lines full)
if(NOT TESSARINE_DEBUG_INFO MATCHES "^(lines|full)$")
  message(FATAL_ERROR "TESSARINE_DEBUG_INFO must be lines or full, not '${TESSARINE_DEBUG_INFO}'")
endif()
if(TESSARINE_DEBUG_INFO STREQUAL "lines")
  add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()

# Test programs, their support libraries and the benchmarks keep line tables only (-g1) even when
# the studio's own libraries have full information: full information for test code costs about a
# sixth of its compile time and most of its share of the build folder.
function(tessarine_test_debug_info target)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -g1)
  endif()
endfunction()

# Debug archives name their objects instead of holding a second copy of them (thin archives):
# they are only ever linked in this tree.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(CMAKE_CXX_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_CXX_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endif()

# Qt's meta-object compiler only for the targets that have a file declaring Q_OBJECT, Q_GADGET or
# Q_NAMESPACE (or a header of that name beside a source file): every other target would pay a scan
# step and a compile unit for nothing. Decided once every target has all its sources.
function(tessarine_targets_in dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subdirs})
    tessarine_targets_in(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

function(tessarine_needs_moc file out)
  set(${out} FALSE PARENT_SCOPE)
  get_property(_known GLOBAL PROPERTY TESSARINE_MOC_${file} SET)
  if(_known)
    get_property(_needs GLOBAL PROPERTY TESSARINE_MOC_${file})
    set(${out} ${_needs} PARENT_SCOPE)
    return()
  endif()
  set(_needs FALSE)
  if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
    file(STRINGS "${file}" _hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA" LIMIT_COUNT 1)
    if(_hits)
      set(_needs TRUE)
    endif()
  endif()
  set_property(GLOBAL PROPERTY TESSARINE_MOC_${file} ${_needs})
  set(${out} ${_needs} PARENT_SCOPE)
endfunction()

function(tessarine_scope_automoc)
  tessarine_targets_in(${CMAKE_SOURCE_DIR} _targets)
  foreach(_target ${_targets})
    get_target_property(_automoc ${_target} AUTOMOC)
    get_target_property(_type ${_target} TYPE)
    if(NOT _automoc OR _type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(_dir ${_target} SOURCE_DIR)
    get_target_property(_sources ${_target} SOURCES)
    set(_needed FALSE)
    foreach(_source ${_sources})
      if(_source MATCHES "^\\$<" OR _source MATCHES "_autogen/")
        continue()
      endif()
      get_filename_component(_path "${_source}" ABSOLUTE BASE_DIR "${_dir}")
      set(_candidates "${_path}")
      if(_path MATCHES "\\.(cpp|cc|cxx)$")
        string(REGEX REPLACE "\\.[a-z]+$" "" _base "${_path}")
        list(APPEND _candidates "${_base}.h" "${_base}.hpp" "${_base}_p.h")
      endif()
      foreach(_candidate ${_candidates})
        tessarine_needs_moc("${_candidate}" _hit)
        if(_hit)
          set(_needed TRUE)
          break()
        endif()
      endforeach()
      if(_needed)
        break()
      endif()
    endforeach()
    if(NOT _needed)
      set_target_properties(${_target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tessarine_scope_automoc)

# Common compile settings for a project target.
function(tessarine_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Coroutine code from QCoro trips this warning on GCC 12 without a real problem.
    target_compile_options(${target} PRIVATE -Wno-mismatched-new-delete -fcoroutines)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII)
endfunction()

# tessarine_library_pchs(): the precompiled headers the project's libraries share (REUSE_FROM):
# tessarine_pch_base (JSON, QtCore's value types, the standard containers) for the protocol-free
# ones and tessarine_pch_async (the same with QObject, timers and QCoro) for the protocol client
# and the studio's layers. Each is made and stored once instead of once per library. They define
# only QtCore's macros (a header made with a macro its user lacks is refused), so every library
# on QtCore can take them.
function(tessarine_library_pchs)
  set(_base <nlohmann/json.hpp> <QByteArray> <QDateTime> <QList> <QString> <QStringList> <QUuid>
    <QVariant> <QVariantList> <QVariantMap>
    <any> <functional> <memory> <optional> <string> <string_view> <unordered_map> <vector>)
  add_library(tessarine_pch_base STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  tessarine_target_defaults(tessarine_pch_base)
  target_link_libraries(tessarine_pch_base PRIVATE Qt6::Core nlohmann_json::nlohmann_json)
  target_precompile_headers(tessarine_pch_base PRIVATE ${_base})
  add_library(tessarine_pch_async STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  tessarine_target_defaults(tessarine_pch_async)
  target_link_libraries(tessarine_pch_async PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
  target_precompile_headers(tessarine_pch_async PRIVATE ${_base} <QObject> <QPointer> <QTimer>
    <QCoro/QCoroTask>)
endfunction()

# tessarine_qpdf_sources(<files…>): files that include qpdf's headers. Under clang 14 in C++20,
# qpdf 11's JSON.hh does not compile (a vector of its own still incomplete class, destroyed by a
# constexpr destructor), so there they compile as C++17, without the shared precompiled header.
function(tessarine_qpdf_sources)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -std=c++17)
    set_property(SOURCE ${ARGN} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# tessarine_reuse_pch(<target> <pch target>): <target> compiles with the other's precompiled header.
function(tessarine_reuse_pch target from)
  target_precompile_headers(${target} REUSE_FROM ${from})
  # One that does not fit (a macro defined otherwise) would silently be parsed again.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# tessarine_assets_beside(<target>): the bundled assets in the folder of <target>, as
# <folder>/assets, where the studio looks for them: a folder of its own (the build adds files to
# it, such as the spelling word list) whose entries link to those of the source tree, so that nine
# folders of programs do not each hold a copy of the fonts. One per folder, made again when an
# asset is added.
function(tessarine_assets_beside target)
  file(RELATIVE_PATH _rel "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
  string(MAKE_C_IDENTIFIER "assets_${_rel}" _copy)
  if(NOT TARGET ${_copy})
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
    file(GLOB _entries LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/assets/*")
    set(_links)
    foreach(_entry ${_entries})
      get_filename_component(_name "${_entry}" NAME)
      set(_link "${CMAKE_CURRENT_BINARY_DIR}/assets/${_name}")
      list(APPEND _links COMMAND ${CMAKE_COMMAND} -E rm -rf "${_link}"
                         COMMAND ${CMAKE_COMMAND} -E create_symlink "${_entry}" "${_link}")
    endforeach()
    set(_stamp "${CMAKE_CURRENT_BINARY_DIR}/assets/.linked")
    add_custom_command(OUTPUT "${_stamp}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/assets"
      ${_links}
      COMMAND ${CMAKE_COMMAND} -E touch "${_stamp}"
      DEPENDS ${_files}
      COMMENT "Assets beside the programs in ${_rel}")
    add_custom_target(${_copy} DEPENDS "${_stamp}")
  endif()
  add_dependencies(${target} ${_copy})
endfunction()

# tessarine_add_test(NAME <name> LABEL unit|ui|e2e SOURCES ... LIBS ... [WIDGETS] [XVFB] [UNITY]
#                    [LAUNCHER <script>])
# One GoogleTest program, run by CTest as one test carrying the label. XVFB runs it in a real X
# server (Xvfb, through tests/support/xvfb_run.sh) when the machine has one, else offscreen like the others. UNITY compiles its
# files in batches. LAUNCHER starts the program (for a service the program needs around it), inside
# the X server with XVFB.
find_program(TESSARINE_XVFB Xvfb)
# A program's time limit catches a hang; scripts/soak-tests raises it by the overload it makes on
# purpose, so a program that is only slow there is not cut off.
set(TESSARINE_TEST_TIMEOUT_FACTOR 1 CACHE STRING "Multiplies every test program's time limit")
set(TESSARINE_TEST_UNITY_BATCH 16)
function(tessarine_add_test)
  cmake_parse_arguments(T "WIDGETS;XVFB;UNITY" "NAME;LABEL;TIMEOUT;LAUNCHER" "SOURCES;LIBS" ${ARGN})
  if(NOT TESSARINE_BUILD_TESTS)
    return()
  endif()
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${TESSARINE_TEST_TIMEOUT_FACTOR}")
  add_executable(${T_NAME} ${T_SOURCES})
  tessarine_target_defaults(${T_NAME})
  tessarine_test_debug_info(${T_NAME})
  if(T_UNITY)
    # Test files share most of their headers and templates: compiled in batches, each is parsed
    # and instantiated once. Batches of 16 cost about a sixth less than two of 8.
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TESSARINE_TEST_UNITY_BATCH})
  endif()
  if(T_WIDGETS OR T_LABEL STREQUAL "ui")
    target_link_libraries(${T_NAME} PRIVATE tessarine_test_main_widgets)
    # Widgets load the studio's images and fonts the way the studio does: from beside the program.
    tessarine_assets_beside(${T_NAME})
  else()
    target_link_libraries(${T_NAME} PRIVATE tessarine_test_main)
  endif()
  tessarine_program_libraries(T_LIBS)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  # Every test program takes one of the two shared precompiled headers (tests/support): the one
  # with Qt's widgets for the end-to-end programs and the widget tests, the other for the rest.
  # Their headers must be found when the header does not fit, hence QCoro's folders.
  if(TARGET tessarine_e2e_pch AND (T_LABEL STREQUAL "e2e" OR T_LABEL STREQUAL "ui" OR T_WIDGETS))
    target_link_libraries(${T_NAME} PRIVATE Qt6::Widgets)
    tessarine_reuse_pch(${T_NAME} tessarine_e2e_pch)
  elseif(TARGET tessarine_test_pch)
    tessarine_reuse_pch(${T_NAME} tessarine_test_pch)
  endif()
  if(TARGET tessarine_test_pch)
    target_include_directories(${T_NAME} SYSTEM PRIVATE $<TARGET_PROPERTY:QCoro6::Core,INTERFACE_INCLUDE_DIRECTORIES>)
  endif()
  # Fixtures sit in <module>/tests/data, whether the test is declared by the module or its tests/.
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests$")
    set(_data "${CMAKE_CURRENT_SOURCE_DIR}/data")
  else()
    set(_data "${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  endif()
  # Screenshots for a person to look at: one folder per program, so programs running side by side
  # never write the same file.
  target_compile_definitions(${T_NAME} PRIVATE TESSARINE_TEST_DATA="${_data}"
    TESSARINE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/${T_NAME}")
  # One CTest entry per program: starting a program per test case costs far more than the
  # cases themselves. Narrow a run with GTEST_FILTER=… when needed.
  if(T_XVFB AND TESSARINE_XVFB)
    # A screen as large as an author's, so that windows and real pointer moves fit on it (the
    # default is 640x480 at 8 bits), on a server of its own whose display number the server
    # picks, so that programs of this run and of another run beside it never share one.
    add_test(NAME ${T_NAME} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/support/xvfb_run.sh "-screen 0 1920x1080x24"
             ${T_LAUNCHER} $<TARGET_FILE:${T_NAME}> --gtest_color=no)
    set(_platform xcb)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${T_NAME}> --gtest_color=no)
    set(_platform offscreen)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT QT_QPA_PLATFORM=${_platform})
endfunction()

# tessarine_add_bench(NAME <name> SOURCES ... LIBS ...)
function(tessarine_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  tessarine_target_defaults(${B_NAME})
  tessarine_test_debug_info(${B_NAME})
  tessarine_program_libraries(B_LIBS)
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark ${B_LIBS})
  tessarine_reuse_pch(${B_NAME} tessarine_pch_base)
  # All benchmark programs land in one folder, where scripts/bench finds them.
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
