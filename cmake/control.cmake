# Program control: driver, options, console reporting, statistics; the platform layer.
list(APPEND ZORVEX_SOURCES
  src/control/driver.cpp
  src/control/echo_options.cpp
  src/control/option_defaults.cpp
  src/control/option_files.cpp
  src/control/options.cpp
  src/control/program_exit.cpp
  src/control/report_streams.cpp
  src/control/run_output.cpp
  src/control/statistics.cpp
  src/control/statistics_report.cpp
  src/control/usage.cpp
  src/platform/console.cpp
  src/platform/keyboard.cpp
  src/platform/terminal.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/control/echo_options_test.cpp
  tests/unit/control/options_test.cpp
  tests/unit/control/statistics_report_test.cpp
  tests/unit/platform/terminal_test.cpp
)
list(APPEND ZORVEX_E2E_TESTS
  tests/e2e/control_driver_test.cpp
  tests/e2e/control_keyboard_test.cpp
  tests/e2e/control_options_test.cpp
  tests/e2e/smoke_test.cpp
)
