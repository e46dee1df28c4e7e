# Light sources, textures, pigments, normal patterns, finishes and colour maps.
list(APPEND ZORVEX_SOURCES
  src/render/colour_map.cpp
  src/render/finish.cpp
  src/render/light_source.cpp
  src/render/normal_pattern.cpp
  src/render/pattern.cpp
  src/render/pigment.cpp
  src/render/textures.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/render/colour_map_test.cpp
  tests/unit/render/light_source_test.cpp
  tests/unit/render/textures_test.cpp
)
list(APPEND ZORVEX_E2E_TESTS
)
