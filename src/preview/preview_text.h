// Text for the page: the pieces of what the run printed, and their encodings.
#pragma once

#include <string>
#include <string_view>

namespace zorvex {

// The two lines of "Options in effect" in the text the run printed on its output
// (from "Options in effect: " to the end of the second line after it); empty until
// both lines are there.
std::string options_in_effect(std::string_view output);
// Text as a JSON string, quotes included. Bytes above 127 are read as code page 437
// (the report's frame) when code_page_437 is set or they are not UTF-8; a carriage
// return starts its line again (progress lines); other control characters are escaped.
std::string json_string(std::string_view text, bool code_page_437 = false);
// Bytes in base64 (RFC 4648, with padding).
std::string base64(std::string_view bytes);

}  // namespace zorvex
