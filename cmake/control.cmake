# Control: driver, option words and files, usage, the statistics report.
list(APPEND ZORVEX_SOURCES
  src/control/band_file.cpp
  src/control/continue_trace.cpp
  src/control/driver.cpp
  src/control/merge.cpp
  src/control/echo_options.cpp
  src/control/front_door.cpp
  src/control/option_defaults.cpp
  src/control/option_files.cpp
  src/control/option_words.cpp
  src/control/output_format.cpp
  src/control/run_output.cpp
  src/control/run_preview.cpp
  src/control/settings_resolution.cpp
  src/control/statistics_report.cpp
  src/control/usage.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/control/echo_options_test.cpp
  tests/unit/control/option_words_test.cpp
  tests/unit/control/settings_resolution_test.cpp
  tests/unit/control/statistics_report_test.cpp
)
# --version prints the project's version.
set_source_files_properties(src/control/front_door.cpp PROPERTIES
  COMPILE_DEFINITIONS ZORVEX_VERSION="${PROJECT_VERSION}")
