# The one set of compiler warnings for every C++ target in the tree (service, host, their tests,
# benchmarks and tools). Included from the root before any target exists, so a target added later
# gets them without asking.
#
# Third-party headers (Boost, GTK, WebKit, GTest, ...) come in through imported targets, whose
# include directories CMake passes as -isystem: their warnings are not ours and never fail a build.

option(TOBARO_WARNINGS_AS_ERRORS "fail the build on any compiler warning (scripts/test.sh and CI turn it on)" OFF)

add_compile_options(
  -Wall -Wextra -Wpedantic
  # Records are built with designated initialisers naming only the fields that matter; the
  # others take their defaults on purpose. GCC 12 still reports each omitted field that has no
  # default member initialiser, which would make every such record a warning.
  -Wno-missing-field-initializers)

# CMake's own switch, so `cmake --compile-no-warning-as-error` still lets someone build past a
# warning in a hurry.
set(CMAKE_COMPILE_WARNING_AS_ERROR ${TOBARO_WARNINGS_AS_ERRORS})
