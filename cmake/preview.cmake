# Preview (+D): the page, the event stream and the HTTP server of cpp-httplib.
list(APPEND ZORVEX_SOURCES
  src/preview/preview.cpp
  src/preview/preview_events.cpp
  src/preview/preview_feed.cpp
  src/preview/preview_png.cpp
  src/preview/preview_server.cpp
  src/preview/preview_text.cpp
  src/preview/preview_token.cpp
  src/preview/stream_tee.cpp
  ${CMAKE_BINARY_DIR}/generated/preview_page.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/preview/preview_feed_test.cpp
  tests/unit/preview/preview_text_test.cpp
)

# The page is built into the program: no file is read when it is served.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/preview_page.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/src/preview/page.html
          -DOUTPUT=${CMAKE_BINARY_DIR}/generated/preview_page.cpp -P ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/src/preview/page.html ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
  COMMENT "Building the preview page into the program")

# Debian's libcpp-httplib-dev: the header and its compiled library, with the build
# flags it was compiled with (they change the classes' layout).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
