# zamber_library(name SOURCES ... DEPS ...): a static library of our own code.
function(zamber_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  zamber_warnings(${name})
endfunction()

# Wine runs the tests of the windows build in the prefix the test command made,
# with German regional settings as on the workstations the programs are made
# for (dates, code page 1252, "Ja"/"Nein"); scripts/lib.sh generates the locale.
set(ZAMBER_WINE_LOCALE de_DE.UTF-8)
set(ZAMBER_WINE_ENVIRONMENT "WINEDEBUG=-all;LANG=${ZAMBER_WINE_LOCALE};LC_ALL=${ZAMBER_WINE_LOCALE}")

# zamber_test(name SOURCES ... DEPS ... [WINE_ONLY] [NATIVE_ONLY]): one gtest
# executable registered as one ctest test (a wine start costs a second).
function(zamber_test name)
  cmake_parse_arguments(ARG "WINE_ONLY;NATIVE_ONLY" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(ARG_WINE_ONLY AND NOT ZAMBER_WINDOWS)
    return()
  endif()
  if(ARG_NATIVE_ONLY AND ZAMBER_WINDOWS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                             ${PROJECT_BINARY_DIR}/generated)
  zamber_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ZAMBER_WINDOWS)
    # These share the test command's prefix and display: they take turns,
    # while the script tests, each in a prefix of its own, run beside them.
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ZAMBER_WINE_ENVIRONMENT};WINEPREFIX=${ZAMBER_WINEPREFIX}"
                         RESOURCE_LOCK zamber_shared_prefix)
  endif()
endfunction()

# zamber_program(name DESCRIPTION text SOURCES ... DEPS ...): a deliverable;
# lands in bin/ with its version information (cmake/VersionInfo.rc.in): the
# project's version, product and company name, and DESCRIPTION as the file
# description Windows shows. CONSOLE makes a console program (wmain,
# -municode) instead of a windows one.
function(zamber_program name)
  cmake_parse_arguments(ARG "CONSOLE" "DESCRIPTION" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "zamber_program(${name}): DESCRIPTION is missing")
  endif()
  set(version_rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${version_rc} @ONLY)
  if(ARG_CONSOLE)
    add_executable(${name} ${ARG_SOURCES} ${version_rc})
    target_link_options(${name} PRIVATE -municode)
  else()
    add_executable(${name} WIN32 ${ARG_SOURCES} ${version_rc})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  zamber_warnings(${name})
endfunction()
