# Parser frame and scene statements; expressions, vectors, colours and colour maps.
list(APPEND ZORVEX_SOURCES
  src/scene/frame.cpp
  src/scene/parser.cpp
  src/scene/declared_values.cpp
  src/scene/scene_statements.cpp
  src/scene/camera_statement.cpp
  src/scene/light_statement.cpp
  src/scene/expressions.cpp
  src/scene/colour_maps.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/scene/camera_statement_test.cpp
  tests/unit/scene/declare_test.cpp
  tests/unit/scene/expressions_test.cpp
  tests/unit/scene/light_statement_test.cpp
  tests/unit/scene/parser_test.cpp
)
list(APPEND ZORVEX_E2E_TESTS
  tests/e2e/scene_statements_test.cpp
)
