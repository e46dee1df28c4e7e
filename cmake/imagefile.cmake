# Imagefile: output file handles, image writers and picture readers.
list(APPEND ZORVEX_SOURCES
  src/imagefile/dump_output.cpp
  src/imagefile/dump_reader.cpp
  src/imagefile/gif_reader.cpp
  src/imagefile/iff_reader.cpp
  src/imagefile/output_streams.cpp
  src/imagefile/picture_byte_stream.cpp
  src/imagefile/picture_file_dispatch.cpp
  src/imagefile/picture_reader_support.cpp
  src/imagefile/png_image_data.cpp
  src/imagefile/png_output.cpp
  src/imagefile/png_reader.cpp
  src/imagefile/raw_output.cpp
  src/imagefile/resume_record.cpp
  src/imagefile/single_file_output.cpp
  src/imagefile/targa.cpp
  src/imagefile/targa_reader.cpp
)
list(APPEND ZORVEX_UNIT_TESTS
  tests/unit/imagefile/dump_reader_test.cpp
  tests/unit/imagefile/gif_reader_test.cpp
  tests/unit/imagefile/iff_reader_test.cpp
  tests/unit/imagefile/output_formats_test.cpp
  tests/unit/imagefile/picture_faults_test.cpp
  tests/unit/imagefile/png_reader_test.cpp
  tests/unit/imagefile/resume_record_test.cpp
  tests/unit/imagefile/targa_reader_test.cpp
  tests/unit/imagefile/targa_test.cpp
)
