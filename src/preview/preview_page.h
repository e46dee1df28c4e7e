// The page of the preview (src/preview/page.html, built into the program).
#pragma once

#include <string>

namespace zorvex {

const std::string& preview_page_html();

}  // namespace zorvex
