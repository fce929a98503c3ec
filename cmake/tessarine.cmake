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

# Common compile settings for a project target.
function(tessarine_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Coroutine code from QCoro trips this warning on GCC 12 without a real problem.
    target_compile_options(${target} PRIVATE -Wno-mismatched-new-delete -fcoroutines)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII)
endfunction()

# tessarine_assets_beside(<target>): the bundled assets copied into the folder of <target>, as
# <folder>/assets, where the studio looks for them. One copy per folder (programs built side by side
# never write the same files at once), refreshed when an asset changes.
function(tessarine_assets_beside target)
  file(RELATIVE_PATH _rel "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
  string(MAKE_C_IDENTIFIER "assets_${_rel}" _copy)
  if(NOT TARGET ${_copy})
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
    set(_stamp "${CMAKE_CURRENT_BINARY_DIR}/assets/.copied")
    add_custom_command(OUTPUT "${_stamp}"
      COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/assets" "${CMAKE_CURRENT_BINARY_DIR}/assets"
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
# server (xvfb-run) when the machine has one, else offscreen like the others. UNITY compiles its
# files in batches. LAUNCHER starts the whole command (for a service the program needs around it).
find_program(TESSARINE_XVFB_RUN xvfb-run)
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
  add_executable(${T_NAME} ${T_SOURCES})
  tessarine_target_defaults(${T_NAME})
  if(T_UNITY)
    # Test files share most of their headers: compiled in batches, each is parsed once.
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  if(T_WIDGETS OR T_LABEL STREQUAL "ui")
    target_link_libraries(${T_NAME} PRIVATE tessarine_test_main_widgets)
    # Widgets load the studio's images and fonts the way the studio does: from beside the program.
    tessarine_assets_beside(${T_NAME})
  else()
    target_link_libraries(${T_NAME} PRIVATE tessarine_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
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
  if(T_XVFB AND TESSARINE_XVFB_RUN)
    # A screen as large as an author's, so that windows and real pointer moves fit on it (the
    # default is 640x480 at 8 bits).
    # Each program starts its search for a free display at a number of its own: two xvfb-run -a
    # started together from the same number can both take it, and one program then finds no
    # display.
    get_property(_xvfb_count GLOBAL PROPERTY TESSARINE_XVFB_COUNT)
    if(NOT _xvfb_count)
      set(_xvfb_count 0)
    endif()
    math(EXPR _server_num "200 + 10 * ${_xvfb_count}")
    math(EXPR _xvfb_count "${_xvfb_count} + 1")
    set_property(GLOBAL PROPERTY TESSARINE_XVFB_COUNT ${_xvfb_count})
    add_test(NAME ${T_NAME} COMMAND ${T_LAUNCHER} ${TESSARINE_XVFB_RUN} -a -n ${_server_num}
             -s "-screen 0 1920x1080x24" $<TARGET_FILE:${T_NAME}> --gtest_color=no)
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
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark ${B_LIBS})
  # All benchmark programs land in one folder, where scripts/bench finds them.
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
