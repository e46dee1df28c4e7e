# Platform: the terminal layer: console output, key polling.
list(APPEND ZORVEX_SOURCES
  src/platform/console.cpp
  src/platform/cpus.cpp
  src/platform/keyboard.cpp
  src/platform/stop_signals.cpp
  src/platform/terminal.cpp
  src/platform/trace_stop.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/platform/terminal_test.cpp
)
