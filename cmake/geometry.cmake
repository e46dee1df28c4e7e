# Vectors and transforms, object model, intersection stack, sphere and plane.
list(APPEND ZORVEX_SOURCES
  src/geometry/vectors.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/geometry/vectors_test.cpp
)
list(APPEND ZORVEX_E2E_TESTS
)
