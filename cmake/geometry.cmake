# Geometry: object model, intersection stacks, shapes.
list(APPEND ZORVEX_SOURCES
  src/geometry/bicubic_patch.cpp
  src/geometry/blob.cpp
  src/geometry/csg.cpp
  src/geometry/box.cpp
  src/geometry/cone.cpp
  src/geometry/disc.cpp
  src/geometry/height_field.cpp
  src/geometry/height_field_walk.cpp
  src/geometry/bounding_slabs.cpp
  src/geometry/istack.cpp
  src/geometry/object_model.cpp
  src/geometry/plane.cpp
  src/geometry/polynomial_solvers.cpp
  src/geometry/polynomial_surface.cpp
  src/geometry/quadric.cpp
  src/geometry/sphere.cpp
  src/geometry/triangle.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/geometry/bicubic_patch_test.cpp
  tests/unit/geometry/blob_test.cpp
  tests/unit/geometry/csg_test.cpp
  tests/unit/geometry/box_test.cpp
  tests/unit/geometry/cone_test.cpp
  tests/unit/geometry/disc_test.cpp
  tests/unit/geometry/height_field_test.cpp
  tests/unit/geometry/bounding_slabs_test.cpp
  tests/unit/geometry/object_model_test.cpp
  tests/unit/geometry/plane_test.cpp
  tests/unit/geometry/polynomial_solvers_test.cpp
  tests/unit/geometry/polynomial_surface_test.cpp
  tests/unit/geometry/quadric_test.cpp
  tests/unit/geometry/shape_properties_test.cpp
  tests/unit/geometry/sphere_test.cpp
  tests/unit/geometry/triangle_test.cpp
)
