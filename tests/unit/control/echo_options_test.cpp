/*
 * Checks the text that reports the options in effect, by running option words through the same
 * steps as a run: defaults, words, limits, then the echo. The expected strings pin down the order,
 * the letter case and the number formats, whatever order the words came in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/report_streams.h"
#include "control/echo_options.h"
#include "control/option_defaults.h"
#include "control/option_words.h"
#include "unit/control/stream_capture.h"

namespace zorvex {
namespace {

struct Echo_Case {
    std::vector<std::string> words;
    std::string expected;
};

TEST(Echo_Options, PrintsTheOptionsInEffectInTheirFixedOrder)
{
    // The signs and letters are those of the report, not of the words typed: -MT comes back as
    // +mt1, +SR10 as -s10 and +Dgh as +dGH. Sampling depth and jitter appear only in the cases
    // with antialiasing on.
    const Echo_Case cases[] = {
        {{"+FT", "+Odata.tga"},
         "\nZorvex Options in effect: +ft +mb25 +mt0 -q9 -w100 -h100 -s1 -e100\n"
         "-k0.000 -mv2.0 -iobject.zorv -odata.tga \n"},
        {{"-F", "-MB", "+MT3", "+A", "-J"},
         "\nZorvex Options in effect: -mb +mt3 +a0.300 +r3 -q9 -w100 -h100 -s1 -e100\n"
         "-k0.000 -mv2.0 -iobject.zorv \n"},
        {{"+C",    "+Dgh",  "+V",     "+@",           "+FT",       "+P",  "+X",     "+MB7",     "-MT",
          "+Z",    "+B4",   "+A0.2",  "+J0.5",        "+R2",       "+Q5", "+W320",  "+H200",    "+SR10",
          "+ER20", "+K1.5", "+MV1.0", "+Iscene.zorv", "+Oout.tga", "+?",  "+L/lib", "+Linclude"},
         "\nZorvex Options in effect: +c +dGH +v1 +@ZORVSTAT.OUT +ft +p +x +mb7 +mt1 +z -b4 +a0.200 "
         "+j0.500 +r2 -q5 -w320 -h200 -s10 -e20\n"
         "-k1.500 -mv1.0 -iscene.zorv -oout.tga +?(track pixels) -l/lib -linclude \n"},
        // The preview's address and port only when given, right after the display.
        {{"+D", "+GP0"},
         "\nZorvex Options in effect: +d03 +gp0 +mb25 +mt0 -q9 -w100 -h100 -s1 -e100\n"
         "-k0.000 -mv2.0 -iobject.zorv \n"},
        {{"+GA0.0.0.0", "+GP8080", "-F"},
         "\nZorvex Options in effect: +ga0.0.0.0 +gp8080 +mb25 +mt0 -q9 -w100 -h100 -s1 -e100\n"
         "-k0.000 -mv2.0 -iobject.zorv \n"},
    };
    for (const Echo_Case& c : cases) {
        // The options are global, so without this reset a case would inherit the words of the one
        // before.
        init_option_defaults();
        for (const std::string& word : c.words) apply_option_word(word);
        // An end row not given is still -1 here; this turns it into the image height, which the
        // report shows as -e100.
        resolve_row_column_limits();
        Stream_Capture out(Streams.Output);
        echo_options();
        EXPECT_EQ(out.text(), c.expected);
    }
}

}  // namespace
}  // namespace zorvex
