#include "preview/preview_page.h"

namespace zorvex {

namespace {
// The bytes of src/preview/page.html, written into the build directory at build time.
constexpr char PAGE[] = {
#include "preview_page_bytes.inc"
};
}  // namespace

const std::string& preview_page_html()
{
    static const std::string page(PAGE, sizeof PAGE);
    return page;
}

}  // namespace zorvex
