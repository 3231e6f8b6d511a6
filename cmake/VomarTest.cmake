# Sanitizer settings for every test and the programs it starts (the simulator
# and the monitor inherit them): stop at the first report, and leave out what
# the libraries below us do on their own.
set(_supp ${PROJECT_SOURCE_DIR}/tests/sanitizers)
set(VOMAR_SANITIZER_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
  "LSAN_OPTIONS=suppressions=${_supp}/lsan.supp"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  # The simulator and the monitor are started by fork and exec from a process
  # with threads; the child only execs.
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=${_supp}/tsan.supp")

# vomar_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One test executable per group of cases; CTest runs it as one test so the
# sanitizer builds stay quick. Label "thread" marks tests that also run under
# ThreadSanitizer.
function(vomar_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  vomar_test_properties(${name} TIMEOUT ${T_TIMEOUT} LABELS ${T_LABELS})
endfunction()

# vomar_test_properties(<test> [LABELS ...] [TIMEOUT s])
# What every test runs with: Qt's offscreen platform, the built modules in
# VOMAR_BIN_DIR, the sanitizer settings, a time limit (300 s by default).
function(vomar_test_properties name)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VOMAR_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${VOMAR_SANITIZER_ENV}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
