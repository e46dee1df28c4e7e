# Preview (+D): the page, the event stream and the HTTP server of cpp-httplib. The
# program keeps the feed, the event text and the picture; the server is a module of its
# own (zorvex-preview.so), loaded only for +D, so that no other run loads the HTTP
# library and the TLS and compression libraries it needs.
list(APPEND ZORVEX_SOURCES
  src/preview/preview.cpp
  src/preview/preview_events.cpp
  src/preview/preview_feed.cpp
  src/preview/preview_png.cpp
  src/preview/preview_server.cpp
  src/preview/preview_text.cpp
  src/preview/preview_token.cpp
  src/preview/stream_tee.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/preview/preview_feed_test.cpp
  tests/unit/preview/preview_text_test.cpp
)

# The page is built into the program: no file is read when it is served.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/preview_page_bytes.inc
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/src/preview/page.html
          -DOUTPUT=${CMAKE_BINARY_DIR}/generated/preview_page_bytes.inc -P ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/src/preview/page.html ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
  COMMENT "Building the preview page into the program")
set_source_files_properties(src/preview/preview_page.cpp PROPERTIES
  OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/generated/preview_page_bytes.inc)

# Debian's libcpp-httplib-dev: the header and its compiled library, with the build
# flags it was compiled with (they change the classes' layout).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# The module: beside the program in the build directory, in LIBDIR/zorvex when
# installed. It exports one function and needs none of the program's symbols.
include(GNUInstallDirs)
set(ZORVEX_PREVIEW_MODULE zorvex-preview.so)
add_library(zorvex_preview MODULE
  src/preview/http_server.cpp
  src/preview/connection_gate.cpp
  src/preview/request_stream.cpp
  src/preview/preview_page.cpp
  src/preview/preview_token.cpp
)
set_target_properties(zorvex_preview PROPERTIES
  PREFIX "" OUTPUT_NAME zorvex-preview SUFFIX .so
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(zorvex_preview PRIVATE src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(zorvex_preview PRIVATE zorvex_build_flags PkgConfig::CPP_HTTPLIB Threads::Threads)
# Every symbol it uses is found at link time, none left to the program. Not in the fuzz
# build: clang's sanitizer runtimes are in the program there.
if(NOT ZORVEX_FUZZ)
  target_link_options(zorvex_preview PRIVATE -Wl,--no-undefined)
endif()

# Where the program looks for it: beside itself, else the installed place relative to
# the installed program.
file(RELATIVE_PATH ZORVEX_PREVIEW_MODULE_INSTALLED ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR}/zorvex/${ZORVEX_PREVIEW_MODULE})
set_source_files_properties(src/preview/preview_server.cpp PROPERTIES COMPILE_DEFINITIONS
  "ZORVEX_PREVIEW_MODULE=\"${ZORVEX_PREVIEW_MODULE}\";ZORVEX_PREVIEW_MODULE_INSTALLED=\"${ZORVEX_PREVIEW_MODULE_INSTALLED}\"")

# The page in a real headless Chromium (tests/preview/browser_test.mjs; status 77:
# skipped, with the reason in one line, when chromium or playwright-core is missing).
# The sanitizer builds trace slower, so they render a smaller picture that takes as long.
if(ZORVEX_TSAN)
  set(ZORVEX_PREVIEW_SIZE 320 240)
elseif(ZORVEX_SANITIZE)
  set(ZORVEX_PREVIEW_SIZE 640 480)
else()
  set(ZORVEX_PREVIEW_SIZE 1280 960)
endif()
add_test(NAME preview_in_browser
  COMMAND node ${CMAKE_SOURCE_DIR}/tests/preview/browser_test.mjs $<TARGET_FILE:zorvex> ${CMAKE_SOURCE_DIR}/scenes
          ${ZORVEX_PREVIEW_SIZE} ${CMAKE_BINARY_DIR}/preview-screenshot.png)
set_tests_properties(preview_in_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 400 RUN_SERIAL TRUE)

# A few thousand random and truncated requests (tests/preview/request_fuzz.mjs).
add_test(NAME preview_request_fuzz
  COMMAND node ${CMAKE_SOURCE_DIR}/tests/preview/request_fuzz.mjs $<TARGET_FILE:zorvex> ${CMAKE_SOURCE_DIR}/scenes)
set_tests_properties(preview_request_fuzz PROPERTIES TIMEOUT 300)

# The file, the report and the status with +D equal those without, on 1 and 8 threads
# (tests/preview/identity_test.mjs; no browser needed).
add_test(NAME preview_identity
  COMMAND node ${CMAKE_SOURCE_DIR}/tests/preview/identity_test.mjs $<TARGET_FILE:zorvex> ${CMAKE_SOURCE_DIR}/scenes)
set_tests_properties(preview_identity PROPERTIES TIMEOUT 300)
