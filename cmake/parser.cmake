# parser sources and tests.
list(APPEND ZORVEX_SOURCES
  src/scene/frame.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
)
list(APPEND ZORVEX_E2E_TESTS
)
