# End-to-end tests: scenes run through build/zorvex.
list(APPEND ZORVEX_E2E_TESTS
  tests/e2e/animation_test.cpp
  tests/e2e/bad_input_test.cpp
  tests/e2e/blob_test.cpp
  tests/e2e/bounding_slabs_test.cpp
  tests/e2e/control_driver_test.cpp
  tests/e2e/control_keyboard_test.cpp
  tests/e2e/console_test.cpp
  tests/e2e/control_options_test.cpp
  tests/e2e/csg_test.cpp
  tests/e2e/docs_examples_test.cpp
  tests/e2e/farm_test.cpp
  tests/e2e/front_door_test.cpp
  tests/e2e/height_fields_test.cpp
  tests/e2e/inner_edges_test.cpp
  tests/e2e/mesh_scenes_test.cpp
  tests/e2e/object_statements_test.cpp
  tests/e2e/patch_scenes_test.cpp
  tests/e2e/picture_maps_test.cpp
  tests/e2e/polynomial_surfaces_test.cpp
  tests/e2e/scaled_scenes_test.cpp
  tests/e2e/render_shading_test.cpp
  tests/e2e/render_formats_test.cpp
  tests/e2e/render_targa_test.cpp
  tests/e2e/render_threads_test.cpp
  tests/e2e/scene_statements_test.cpp
  tests/e2e/smoke_test.cpp
  tests/e2e/solids_test.cpp
)

# zorvex-farm on a one-node Slurm cluster started for the test (status 77: skipped, with
# the reason in one line, when the cluster cannot be started here).
add_test(NAME farm_on_slurm
  COMMAND ${CMAKE_SOURCE_DIR}/tests/cluster/with_cluster.sh ${CMAKE_SOURCE_DIR}/tests/cluster/farm_slurm_test.sh
          ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/tests/fixtures)
set_tests_properties(farm_on_slurm PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)
