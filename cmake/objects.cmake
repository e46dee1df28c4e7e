# Object statements: shapes, modifiers, bounds and clips, finishing objects.
list(APPEND ZORVEX_SOURCES
  src/scene/bounds_and_clips.cpp
  src/scene/finish_object.cpp
  src/scene/object_statements.cpp
  src/scene/transform_statement.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/scene/object_statements_test.cpp
)
list(APPEND ZORVEX_E2E_TESTS
  tests/e2e/object_statements_test.cpp
)
