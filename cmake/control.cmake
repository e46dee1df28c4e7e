# Program control: driver, options, console reporting, statistics; the platform layer.
list(APPEND ZORVEX_SOURCES
  src/control/driver.cpp
  src/control/program_exit.cpp
  src/control/report_streams.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
)
list(APPEND ZORVEX_E2E_TESTS
  tests/e2e/smoke_test.cpp
)
