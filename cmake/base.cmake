# Base: vector math, colours, the option record, statistics, program exit, report streams, the status file, library files, the pools of scene records.
list(APPEND ZORVEX_SOURCES
  src/base/error_location.cpp
  src/base/library_files.cpp
  src/base/option_record.cpp
  src/base/pooled_memory.cpp
  src/base/program_exit.cpp
  src/base/regular_file.cpp
  src/base/report_streams.cpp
  src/base/statistics.cpp
  src/base/status_file.cpp
  src/base/vectors.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/base/colour_test.cpp
  tests/unit/base/pooled_memory_test.cpp
  tests/unit/base/statistics_test.cpp
  tests/unit/base/vectors_test.cpp
)
