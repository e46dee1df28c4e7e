# Run at build time (cmake -P): writes OUTPUT, a C++ source whose preview_page_html()
# answers the bytes of INPUT, the preview's page.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Made by cmake/embed_page.cmake from src/preview/page.html; do not edit.
#include \"preview/preview_page.h\"

namespace zorvex {

namespace {
constexpr char PAGE[] = {${bytes}};
}  // namespace

const std::string& preview_page_html()
{
    static const std::string page(PAGE, ${size});
    return page;
}

}  // namespace zorvex
")
