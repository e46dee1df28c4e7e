# Geometry: object model, intersection stacks, shapes.
list(APPEND ZORVEX_SOURCES
  src/geometry/bounding_slabs.cpp
  src/geometry/istack.cpp
  src/geometry/object_model.cpp
  src/geometry/plane.cpp
  src/geometry/sphere.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/geometry/bounding_slabs_test.cpp
  tests/unit/geometry/object_model_test.cpp
  tests/unit/geometry/plane_test.cpp
  tests/unit/geometry/shape_properties_test.cpp
  tests/unit/geometry/sphere_test.cpp
)
