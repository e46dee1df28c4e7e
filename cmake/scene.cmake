# Scene: tokenizer, parser and statement readers.
list(APPEND ZORVEX_SOURCES
  src/scene/bounds_and_clips.cpp
  src/scene/camera_statement.cpp
  src/scene/colour_maps.cpp
  src/scene/declared_values.cpp
  src/scene/expressions.cpp
  src/scene/finish_object.cpp
  src/scene/finish_statement.cpp
  src/scene/light_statement.cpp
  src/scene/normal_statement.cpp
  src/scene/object_statements.cpp
  src/scene/parser.cpp
  src/scene/pattern_modifiers.cpp
  src/scene/pigment_statement.cpp
  src/scene/reserved_words.cpp
  src/scene/scene_errors.cpp
  src/scene/scene_statements.cpp
  src/scene/solid_statements.cpp
  src/scene/symbol_table.cpp
  src/scene/texture_statement.cpp
  src/scene/tokenizer.cpp
  src/scene/transform_statement.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/scene/camera_statement_test.cpp
  tests/unit/scene/declare_test.cpp
  tests/unit/scene/expressions_test.cpp
  tests/unit/scene/light_statement_test.cpp
  tests/unit/scene/object_statements_test.cpp
  tests/unit/scene/parser_test.cpp
  tests/unit/scene/scene_errors_test.cpp
  tests/unit/scene/solid_statements_test.cpp
  tests/unit/scene/texture_statements_test.cpp
  tests/unit/scene/tokenizer_test.cpp
)
