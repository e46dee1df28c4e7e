# Imagefile: output file handles, image writers and picture readers.
list(APPEND ZORVEX_SOURCES
  src/imagefile/dump_output.cpp
  src/imagefile/output_streams.cpp
  src/imagefile/png_image_data.cpp
  src/imagefile/png_output.cpp
  src/imagefile/raw_output.cpp
  src/imagefile/resume_record.cpp
  src/imagefile/single_file_output.cpp
  src/imagefile/targa.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/imagefile/output_formats_test.cpp
  tests/unit/imagefile/targa_test.cpp
)
