# Run at build time (cmake -P): writes OUTPUT, the bytes of INPUT (the preview's page) as
# the comma-separated character literals that src/preview/preview_page.cpp includes.
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Made by cmake/embed_page.cmake from src/preview/page.html; do not edit.\n${bytes}\n")
