# Render: frame, camera, render loop, tracing, lighting, light sources.
list(APPEND ZORVEX_SOURCES
  src/render/band_scan.cpp
  src/render/camera.cpp
  src/render/containing_stack.cpp
  src/render/decision_scan.cpp
  src/render/frame.cpp
  src/render/frame_camera_terms.cpp
  src/render/frame_list.cpp
  src/render/frame_slabs.cpp
  src/render/light_source.cpp
  src/render/message_capture.cpp
  src/render/progress_bar.cpp
  src/render/progress_lines.cpp
  src/render/reflection.cpp
  src/render/render_loop.cpp
  src/render/row_pipeline.cpp
  src/render/row_scheduler.cpp
  src/render/shading.cpp
  src/render/shading_state.cpp
  src/render/shadows.cpp
  src/render/supersample_speculation.cpp
  src/render/surface_layers.cpp
  src/render/thread_failure.cpp
  src/render/trace.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/render/camera_test.cpp
  tests/unit/render/frame_camera_terms_test.cpp
  tests/unit/render/frame_list_test.cpp
  tests/unit/render/light_source_test.cpp
  tests/unit/render/reflection_test.cpp
  tests/unit/render/render_loop_test.cpp
  tests/unit/render/shading_test.cpp
  tests/unit/render/shading_state_test.cpp
  tests/unit/render/shadows_test.cpp
  tests/unit/render/trace_test.cpp
)
