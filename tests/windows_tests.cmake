# The Windows build's tests, run under wine by CTest through
# CMAKE_CROSSCOMPILING_EMULATOR (scripts/test_windows.sh): the unit tests
# that need neither a POSIX terminal nor a program run, and the console's
# own key and screen handling (tests/windows/).  GoogleTest is built from
# the sources Debian ships in the googletest package.
set(TOBI482_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${TOBI482_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt)
  message(FATAL_ERROR "The Windows tests need GoogleTest's sources in ${TOBI482_GOOGLETEST_SOURCE}")
endif()
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
add_subdirectory(${TOBI482_GOOGLETEST_SOURCE}/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own sources keep the compiler's defaults: no cp932 literals
# (its headers' UTF-8 literals have no cp932 form), none of our warnings.
foreach(gtest_target gtest gtest_main)
  get_target_property(options ${gtest_target} COMPILE_OPTIONS)
  list(FILTER options EXCLUDE REGEX "^-f(input|exec)-charset=|^-W")
  set_target_properties(${gtest_target} PROPERTIES COMPILE_OPTIONS "${options};-w")
endforeach()

include(GoogleTest)

add_executable(tobi482_windows_tests
  host/key_decoder_test.cpp host/console_encoding_test.cpp text/character_tables_test.cpp core/fixed_text_test.cpp
  forum/forum_library_table_test.cpp windows/program_text.cpp support/byte_diagnostics.cpp)
target_include_directories(tobi482_windows_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tobi482_windows_tests PRIVATE tobi482_lib gtest gtest_main)
target_compile_definitions(tobi482_windows_tests PRIVATE TOBI482_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/golden")
gtest_discover_tests(tobi482_windows_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 120)

# What the conversion makes of every code, for the POSIX suite to hold
# against iconv (host/windows_conversion_test.cpp).
add_executable(tobi482_conversion_dump windows/conversion_dump.cpp)
target_include_directories(tobi482_conversion_dump PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tobi482_conversion_dump PRIVATE tobi482_lib)

# The console tests need a console: wine gives a program one when its
# standard input is a terminal, which run_in_console.sh provides.
add_executable(tobi482_windows_console_tests windows/console_test.cpp)
target_link_libraries(tobi482_windows_console_tests PRIVATE tobi482_lib gtest gtest_main)
set_target_properties(tobi482_windows_console_tests PROPERTIES
  CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_SOURCE_DIR}/windows/run_in_console.sh)
add_dependencies(tobi482_windows_console_tests tobi482)  # the Ctrl-C test starts it
gtest_discover_tests(tobi482_windows_console_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 60)
