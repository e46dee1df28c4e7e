# Render loop, camera, noise tables; output files.
list(APPEND ZORVEX_SOURCES
  src/imagefile/targa.cpp
  src/render/camera.cpp
  src/render/containing_stack.cpp
  src/render/render_loop.cpp
  src/render/shading.cpp
  src/render/trace.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/imagefile/targa_test.cpp
  tests/unit/render/camera_test.cpp
  tests/unit/render/render_loop_test.cpp
)
list(APPEND ZORVEX_E2E_TESTS
  tests/e2e/render_targa_test.cpp
)
