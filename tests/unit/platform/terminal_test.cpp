#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "base/report_streams.h"
#include "control/option_defaults.h"
#include "control/statistics_report.h"
#include "unit/control/stream_capture.h"

namespace zorvex {
namespace {

// Sets the character set's locale for the length of a test, then the C locale again.
class Ctype_Locale {
   public:
    explicit Ctype_Locale(const char* name) { set = std::setlocale(LC_CTYPE, name) != nullptr; }
    ~Ctype_Locale() { std::setlocale(LC_CTYPE, "C"); }
    Ctype_Locale(const Ctype_Locale&) = delete;
    Ctype_Locale& operator=(const Ctype_Locale&) = delete;
    bool set = false;
};

TEST(Utf8_Text, TheLocalesCharacterSetDecides)
{
    EXPECT_FALSE(text_is_utf8());
    {
        Ctype_Locale locale("POSIX");
        EXPECT_FALSE(text_is_utf8());
    }
    Ctype_Locale locale("C.UTF-8");
    ASSERT_TRUE(locale.set);
    EXPECT_TRUE(text_is_utf8());
}

// Under a UTF-8 locale on any stream (here memory); under C the code page bytes.
TEST(Utf8_Text, PanelDrawingBecomesUtf8AndUserTextStaysAsGiven)
{
    std::string top = "\u2554";
    for (int i = 0; i < 72; ++i) top += "\u2550";
    top += "\u2557\n";
    {
        Ctype_Locale locale("C.UTF-8");
        ASSERT_TRUE(locale.set);
        Stream_Capture out(Streams.Output);
        // The user's own 0xAF and 0xBA bytes are text, not drawing.
        print_framed(Streams.Output, "  caf\xC2\xAF\xBA");
        EXPECT_EQ(out.text(), "\u2551  caf\xC2\xAF\xBA" + std::string(64, ' ') + "\u2551\n");
    }
    struct Case {
        const char* locale;
        std::string top_rule;
        std::string title;
    };
    const Case cases[] = {
        {"C.UTF-8", top, "\u2551   Ray -\u00BB Shape Intersection Tests"},
        {"C", "\xC9" + std::string(72, '\xCD') + "\xBB\n", "\xBA   Ray -\xAF Shape Intersection Tests"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        Ctype_Locale locale(c.locale);
        init_option_defaults();
        Stream_Capture out(Streams.Output);
        report_statistics();
        const std::string report = out.text();
        EXPECT_EQ(report.substr(0, 1 + c.top_rule.size()), "\n" + c.top_rule);
        EXPECT_NE(report.find(c.title), std::string::npos);
    }
}

}  // namespace
}  // namespace zorvex
