# tokenizer sources and tests.
list(APPEND ZORVEX_SOURCES
  src/scene/reserved_words.cpp
  src/scene/scene_errors.cpp
  src/scene/symbol_table.cpp
  src/scene/tokenizer.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/scene/scene_errors_test.cpp
  tests/unit/scene/tokenizer_test.cpp
)
list(APPEND ZORVEX_E2E_TESTS
  tests/e2e/bad_input_test.cpp
)
