// Option words: applying one word or a line of them to the option record, and the row
// and column limits they leave.
#pragma once

#include <string>
#include <string_view>

#include "base/option_record.h"

namespace zorvex {

// One option word: its first character is '+' or '-'.
void apply_option_word(const std::string& word);
// Splits a line or string into option words and applies each.
void split_option_text(std::string_view text);
// Answers the name, or refuses one over 150 characters with a message and status 1.
const std::string& checked_file_name(const std::string& name);

// Refuses an image width or height below 1 or above MAX_IMAGE_SIZE with
// "Illegal +W switch setting" (or +H) and status 1.
void check_image_size();
// Refuses +BN (trace a band) together with +BM (merge the bands) with
// "+BN and +BM cannot be used together" and status 1.
void check_band_options();
// Open ends (-1) become the image size; ends past the image are brought back to it, so
// no row or column beyond the image is ever rendered.
void resolve_row_column_limits();
// Computes rows and columns again from the kept start and end values and the image size
// now in force, then resolves them; used once a continued file has given its size.
void recompute_row_column_limits();

}  // namespace zorvex
