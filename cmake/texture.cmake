# Texture: noise, patterns, pigments, colour maps, normal patterns, textures, finishes.
list(APPEND ZORVEX_SOURCES
  src/texture/colour_map.cpp
  src/texture/finish.cpp
  src/texture/image_mapping.cpp
  src/texture/noise.cpp
  src/texture/normal_pattern.cpp
  src/texture/pattern.cpp
  src/texture/pigment.cpp
  src/texture/pigment_colour.cpp
  src/texture/textures.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/texture/colour_map_test.cpp
  tests/unit/texture/image_mapping_test.cpp
  tests/unit/texture/noise_test.cpp
  tests/unit/texture/normal_pattern_test.cpp
  tests/unit/texture/pigment_test.cpp
  tests/unit/texture/textures_test.cpp
)
