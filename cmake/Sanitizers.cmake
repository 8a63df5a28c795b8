# The test build: every target compiled and linked with AddressSanitizer and
# UndefinedBehaviorSanitizer (CORVANE_SANITIZE=ON, which tools/build.sh sets). -O1 without full
# debugging information keeps the build and the runs short; -g1 still gives the reports their
# function names and lines. UBSan halts on its first report.
#
# Every program of the build carries the sanitizers' run-time settings (sanitizer-defaults.cpp),
# so they hold however it is started: by CTest, by a test through dbus-run-session, sh or the
# launcher, or by the build. The leaks LeakSanitizer must not count are named in the one
# suppressions file, lsan-suppressions.txt.
set(CORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
add_compile_options(${CORVANE_SANITIZER_FLAGS} -O1 -g1)
add_link_options(-fsanitize=address,undefined)

set(_defaults ${CMAKE_CURRENT_LIST_DIR}/sanitizer-defaults.cpp)
set(_suppressions ${CMAKE_CURRENT_LIST_DIR}/lsan-suppressions.txt)
add_library(sanitizer_defaults OBJECT ${_defaults})
target_compile_definitions(sanitizer_defaults PRIVATE LSAN_SUPPRESSIONS="${_suppressions}")
# The tests' copy also collects the reports of the programs a test starts (see the source).
add_library(sanitizer_defaults_test OBJECT ${_defaults})
target_compile_definitions(sanitizer_defaults_test PRIVATE LSAN_SUPPRESSIONS="${_suppressions}"
  COLLECTS_CHILD_REPORTS)
set_target_properties(sanitizer_defaults sanitizer_defaults_test PROPERTIES
  AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

# Adds the settings to every program of the tree (called once, after all folders are read):
# the tests (tst_*) get the collecting copy.
function(corvane_sanitize_programs)
  set(_dirs ${CMAKE_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_sub DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target ${_targets})
      get_target_property(_type ${_target} TYPE)
      if(NOT _type STREQUAL "EXECUTABLE")
        continue()
      endif()
      if(_target MATCHES "^tst_")
        target_sources(${_target} PRIVATE $<TARGET_OBJECTS:sanitizer_defaults_test>)
      else()
        target_sources(${_target} PRIVATE $<TARGET_OBJECTS:sanitizer_defaults>)
      endif()
    endforeach()
  endwhile()
endfunction()
