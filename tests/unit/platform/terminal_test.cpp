#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/report_streams.h"
#include "control/option_defaults.h"
#include "control/statistics_report.h"
#include "unit/control/stream_capture.h"

namespace zorvex {
namespace {

// A pseudo-terminal: writes to `stream` come out unchanged at the master side.
class Pseudo_Terminal {
   public:
    Pseudo_Terminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        stream = fdopen(slave, "w");
        fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~Pseudo_Terminal()
    {
        if (stream) std::fclose(stream);
        if (master_ >= 0) close(master_);
    }
    Pseudo_Terminal(const Pseudo_Terminal&) = delete;
    Pseudo_Terminal& operator=(const Pseudo_Terminal&) = delete;

    std::string read_all()
    {
        std::fflush(stream);
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(master_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
        return text;
    }

    std::FILE* stream = nullptr;

   private:
    int master_ = -1;
};

// Sets the three locale variables for the length of a test (null: unset).
class Locale_Environment {
   public:
    Locale_Environment(const char* lc_all, const char* lc_ctype, const char* lang)
    {
        set("LC_ALL", lc_all, 0);
        set("LC_CTYPE", lc_ctype, 1);
        set("LANG", lang, 2);
    }
    ~Locale_Environment()
    {
        const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
        for (int i = 0; i < 3; ++i) {
            if (saved_[i])
                setenv(names[i], saved_[i]->c_str(), 1);
            else
                unsetenv(names[i]);
        }
    }

   private:
    void set(const char* name, const char* value, int index)
    {
        if (const char* old = std::getenv(name)) saved_[index] = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::optional<std::string> saved_[3];
};

TEST(Utf8_Terminal, FirstNonEmptyLocaleVariableDecides)
{
    Pseudo_Terminal terminal;
    ASSERT_NE(terminal.stream, nullptr);
    struct Case {
        const char *lc_all, *lc_ctype, *lang;
        bool expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", true}, {"", "", "de_DE.utf8", true},
        {"C", nullptr, "en_US.UTF-8", false},    {nullptr, "C.UTF-8", "C", true},
        {"", "POSIX", "en_US.UTF-8", false},     {nullptr, nullptr, "en_US.ISO-8859-1", false},
        {nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        Locale_Environment locale(c.lc_all, c.lc_ctype, c.lang);
        EXPECT_EQ(is_utf8_terminal(terminal.stream), c.expected) << (c.lang ? c.lang : "(unset)");
    }
    // Files, pipes and memory streams always keep the code page bytes.
    Locale_Environment locale(nullptr, nullptr, "en_US.UTF-8");
    Stream_Capture memory(Streams.Output);
    EXPECT_FALSE(is_utf8_terminal(Streams.Output));
}

TEST(Utf8_Terminal, PanelDrawingBecomesUtf8AndUserTextStaysAsGiven)
{
    Pseudo_Terminal terminal;
    ASSERT_NE(terminal.stream, nullptr);
    Locale_Environment locale(nullptr, nullptr, "en_US.UTF-8");

    // The user's own 0xAF and 0xBA bytes are text, not drawing.
    print_framed(terminal.stream, "  caf\xC2\xAF\xBA");
    EXPECT_EQ(terminal.read_all(), "\u2551  caf\xC2\xAF\xBA" + std::string(64, ' ') + "\u2551\n");

    init_option_defaults();
    Streams.Output = terminal.stream;
    report_statistics();
    Streams.Output = stdout;
    const std::string report = terminal.read_all();
    std::string top = "\u2554";
    for (int i = 0; i < 72; ++i) top += "\u2550";
    top += "\u2557\n";
    EXPECT_EQ(report.substr(0, 1 + top.size()), "\n" + top);
    EXPECT_NE(report.find("\u2551   Ray -\u00BB Shape Intersection Tests"), std::string::npos);
    EXPECT_EQ(report.find('\xCD'), std::string::npos);
}

}  // namespace
}  // namespace zorvex
