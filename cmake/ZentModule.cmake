# One library and one test executable per subsystem folder.
#
#   <dir>/*.cpp              portable code: includes no Windows header; built for both targets
#   <dir>/<sub>/*.cpp        the same, for each folder named by SUBDIRS (a library by concern)
#   <dir>/*_win.cpp          the Win32 side of a portable concept; Windows build only
#   <dir>/*_native.cpp       the native stand-in for a Win32 side (texts table, code pages); native build only
#   <dir>/tests/*_test.cpp   portable tests, run natively (with the sanitizers) and under Wine
#   <dir>/tests/*_win_test.cpp  tests of the Win32 side, Windows build only
#   <dir>/tests/*_support.cpp   shared fixtures and fakes of that test executable
#   <dir>/fuzz/*_fuzz.cpp    libFuzzer targets (fuzz build only); seeds in <dir>/fuzz/corpus/<name>/
#
# New files are picked up without editing CMake (the globs are checked again on every build).
#
# zent_module(NAME [USES_DESKTOP] [SUBDIRS folders...] [DEPENDS libs...] [WIN_LIBS system libs...]
#             [EXCLUDE files...] [TEST_RESOURCES rc files...])
#
# USES_DESKTOP: the Windows tests make windows whose focus and activation they check, so
# they run while no other such test executable has the one desktop.

function(zent_module name)
  cmake_parse_arguments(ARG "USES_DESKTOP" "" "SUBDIRS;DEPENDS;WIN_LIBS;EXCLUDE;TEST_RESOURCES" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})

  set(source_dirs ${dir})
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND source_dirs ${dir}/${sub})
  endforeach()
  set(sources)
  set(other_side)
  foreach(d IN LISTS source_dirs)
    file(GLOB found CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND sources ${found})
    if(ZENT_WINDOWS)
      file(GLOB found CONFIGURE_DEPENDS ${d}/*_native.cpp)
    else()
      file(GLOB found CONFIGURE_DEPENDS ${d}/*_win.cpp)
    endif()
    list(APPEND other_side ${found})
  endforeach()
  foreach(f IN LISTS other_side ARG_EXCLUDE)
    get_filename_component(abs ${f} ABSOLUTE BASE_DIR ${dir})
    list(REMOVE_ITEM sources ${abs})
  endforeach()

  set(lib zent_${name})
  if(sources)
    add_library(${lib} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${lib} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${lib} ${scope} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${lib} ${scope} ${ARG_DEPENDS})
  if(ZENT_WINDOWS AND ARG_WIN_LIBS)
    target_link_libraries(${lib} ${scope} ${ARG_WIN_LIBS})
  endif()

  if(ZENT_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/fuzz/*_fuzz.cpp)
    foreach(f IN LISTS fuzzers)
      get_filename_component(fuzz_name ${f} NAME_WE)
      add_executable(${fuzz_name} ${f})
      target_link_libraries(${fuzz_name} PRIVATE ${lib})
      target_link_options(${fuzz_name} PRIVATE -fsanitize=fuzzer)
    endforeach()
    return()
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
  if(NOT ZENT_WINDOWS)
    file(GLOB win_tests CONFIGURE_DEPENDS ${dir}/tests/*_win_test.cpp)
    if(win_tests)
      list(REMOVE_ITEM tests ${win_tests})
    endif()
  endif()
  if(tests)
    file(GLOB support CONFIGURE_DEPENDS ${dir}/tests/*_support.cpp)
    set(exe ${name}_tests)
    add_executable(${exe} ${tests} ${support})
    if(ZENT_WINDOWS)
      # The main program's string table, so that texts load as in the program.
      target_sources(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/core/platform/texts.rc ${ARG_TEST_RESOURCES})
    endif()
    target_link_libraries(${exe} PRIVATE ${lib} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE ZENT_TEST_DATA_DIR="${dir}/tests/data")
    # One CTest entry per executable, so that Wine starts few processes.
    add_test(NAME ${exe} COMMAND ${exe} --gtest_brief=1)
    set_tests_properties(${exe} PROPERTIES LABELS ${name} TIMEOUT 900)
    if(ZENT_WINDOWS AND ARG_USES_DESKTOP)
      set_tests_properties(${exe} PROPERTIES RESOURCE_LOCK desktop)
    endif()
  endif()
endfunction()
