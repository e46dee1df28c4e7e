# Vectors and transforms, object model, intersection stack, sphere and plane; noise.
list(APPEND ZORVEX_SOURCES
  src/geometry/istack.cpp
  src/geometry/object_model.cpp
  src/geometry/plane.cpp
  src/geometry/sphere.cpp
  src/geometry/vectors.cpp
  src/render/noise.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/geometry/object_model_test.cpp
  tests/unit/geometry/plane_test.cpp
  tests/unit/geometry/shape_properties_test.cpp
  tests/unit/geometry/sphere_test.cpp
  tests/unit/geometry/vectors_test.cpp
  tests/unit/render/noise_test.cpp
)
list(APPEND ZORVEX_E2E_TESTS
)
