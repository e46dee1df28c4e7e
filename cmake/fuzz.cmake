# libFuzzer harnesses (make fuzz): one per picture reader, one for the scene parser, one
# that renders the scenes that parse, and one each for band files and resume records.
# Built with clang in a build directory of their own (-DZORVEX_FUZZ=ON), instead of the
# program's tests.
set(ZORVEX_PICTURE_FUZZERS gif:GIF_FILE iff:IFF_FILE targa:TGA_FILE dump:DUMP_FILE png:PNG_FILE)
foreach(entry ${ZORVEX_PICTURE_FUZZERS})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 kind)
  list(GET parts 1 file_type)
  add_executable(${kind}_fuzzer tests/fuzz/picture_fuzzer.cpp tests/fuzz/fuzz_input.cpp)
  target_compile_definitions(${kind}_fuzzer PRIVATE FUZZ_FILE_TYPE=zorvex::${file_type})
  list(APPEND ZORVEX_FUZZERS ${kind}_fuzzer)
endforeach()
foreach(kind scene render)
  add_executable(${kind}_fuzzer tests/fuzz/${kind}_fuzzer.cpp tests/fuzz/scene_input.cpp tests/fuzz/fuzz_input.cpp)
  # The pictures the scene seeds name are found along this library path.
  target_compile_definitions(${kind}_fuzzer PRIVATE
    FUZZ_SEED_PICTURES="${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/fuzz/scene")
  list(APPEND ZORVEX_FUZZERS ${kind}_fuzzer)
endforeach()
# The merge's band files and the resume records of continued renders.
foreach(kind band resume)
  add_executable(${kind}_fuzzer tests/fuzz/${kind}_fuzzer.cpp tests/fuzz/fuzz_input.cpp)
  list(APPEND ZORVEX_FUZZERS ${kind}_fuzzer)
endforeach()
foreach(fuzzer ${ZORVEX_FUZZERS})
  target_include_directories(${fuzzer} PRIVATE tests)
  target_link_libraries(${fuzzer} PRIVATE zorvex_core)
  target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer)
endforeach()
