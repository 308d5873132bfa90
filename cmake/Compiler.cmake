# Warnings, reproducible floating point, sanitizers.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -ffp-contract=off -fno-fast-math)
option(SKYRALLY_WERROR "Treat compiler warnings as errors" OFF)
if(SKYRALLY_WERROR)
  add_compile_options(-Werror)
  # GCC 12 reports string copies it inlined from libstdc++ as out of bounds, where the unity batch and
  # optimisation level decide which ones (GCC bugs 105329, 105651): warned, not fatal.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=restrict)
  endif()
endif()
# lld links the instrumented programs in a third of the default linker's time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld SKYRALLY_HAVE_LLD)
if(SKYRALLY_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Source paths in __FILE__ are relative to the project, whatever the checkout folder.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

set(harness_code_options)
set(sanitizer_defaults)
if(SANITIZE STREQUAL "address")
  # Undefined behaviour traps (an illegal instruction) rather than report: each report needs a
  # source record, a global that AddressSanitizer pads and registers as the program starts, which
  # cost each of the thousands of test processes a fifth of a second to start and made half the
  # tree's compile. A trap stops the program with AddressSanitizer's stack trace, which names the
  # failing line (handle_sigill, in every program's sanitizer_defaults).
  add_compile_options(-fsanitize=address,undefined -fsanitize-undefined-trap-on-error -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_library(sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
  set(sanitizer_defaults sanitizer_defaults)
  # The code of the tests and benchmarks themselves (harness_code_options) compiles unoptimised:
  # optimising its instrumented assertions would cost half the tree's build, and the code under test
  # keeps its optimisation in the libraries. Nor does it mark the scope of its locals: that poisons
  # and unpoisons the temporaries of every assertion, and the code under test keeps the check.
  set(harness_code_options -O0 -fno-sanitize-address-use-after-scope)
  # A number from outside converted to a type too narrow for it is undefined, and "undefined"
  # leaves that check out.
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fsanitize=float-cast-overflow SKYRALLY_HAVE_FLOAT_CAST_CHECK)
  if(SKYRALLY_HAVE_FLOAT_CAST_CHECK)
    add_compile_options(-fsanitize=float-cast-overflow -fno-sanitize-recover=float-cast-overflow)
    add_link_options(-fsanitize=float-cast-overflow)
  endif()
elseif(SANITIZE STREQUAL "thread")
  # -Wno-tsan: boost asio's handler recycling uses fences, which GCC warns about in every file.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer $<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
  add_link_options(-fsanitize=thread)
  # The test code compiles unoptimised, as under AddressSanitizer: the threads it checks run in
  # the libraries, which keep their optimisation.
  set(harness_code_options -O0)
elseif(NOT SANITIZE STREQUAL "")
  message(FATAL_ERROR "SANITIZE must be empty, 'address' or 'thread', not '${SANITIZE}'")
endif()

# libFuzzer targets (Tests/Fuzz) need clang; the whole build then carries fuzzer coverage.
option(SKYRALLY_FUZZ "Build the fuzz targets of Tests/Fuzz (clang only)" OFF)
set(SKYRALLY_BUILD_FUZZ_TARGETS OFF)
if(SKYRALLY_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(SKYRALLY_BUILD_FUZZ_TARGETS ON)
  else()
    message(WARNING "SKYRALLY_FUZZ needs clang (-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); "
                    "the fuzz targets are left out")
  endif()
endif()

# In a unity batch every source is an included file, so GCC would flag each test fixture in an
# anonymous namespace as if a header declared it.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
