# Sanitized builds (the "sanitize" preset, clang only).
#
# QUORVEL_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer on every
# target, float-to-integer overflow included; the first report ends the
# process so a test that triggers one fails.
# QUORVEL_BUILD_FUZZ: also adds libFuzzer's coverage instrumentation and
# builds the harnesses of tests/fuzz, so one sanitized build serves both the
# test suite and the fuzzers.
# QUORVEL_TSAN: ThreadSanitizer on every target (the "tsan" preset). Qt is
# not instrumented, so the hand-offs through Qt's event queue carry explicit
# annotations (src/ui/window/gui_thread.h); not part of CI.
option(QUORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORVEL_BUILD_FUZZ "Build the libFuzzer harnesses (clang)" OFF)
option(QUORVEL_TSAN "Build with ThreadSanitizer (clang)" OFF)

if(QUORVEL_TSAN)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUORVEL_TSAN needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  if(QUORVEL_SANITIZE OR QUORVEL_BUILD_FUZZ)
    message(FATAL_ERROR "ThreadSanitizer does not combine with AddressSanitizer or the fuzzers")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(QUORVEL_SANITIZE OR QUORVEL_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUORVEL_SANITIZE and QUORVEL_BUILD_FUZZ need clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  set(QUORVEL_SANITIZER_FLAGS
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${QUORVEL_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  if(QUORVEL_BUILD_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
