# Object statements: shapes, modifiers, bounds and clips, finishing objects.
list(APPEND ZORVEX_SOURCES
)
list(APPEND ZORVEX_UNIT_TESTS
)
list(APPEND ZORVEX_E2E_TESTS
)
