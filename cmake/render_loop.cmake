# Render loop, camera, noise tables; output files.
list(APPEND ZORVEX_SOURCES
)
list(APPEND ZORVEX_UNIT_TESTS
)
list(APPEND ZORVEX_E2E_TESTS
)
