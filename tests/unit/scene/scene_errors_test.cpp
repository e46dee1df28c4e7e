// The scene reports: exact texts, channels, the found-instead ending and the version
// that turns each warning on.
#include "scene/scene_errors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "scene/reserved_words.h"
#include "scene/scene_language.h"
#include "scene/tokenizer.h"
#include "unit/control/stream_capture.h"

namespace zorvex {
namespace {

// What one report call left behind. The status stays 0 when the call returns normally, without a
// Program_Exit.
struct Report_Result {
    int status = 0;
    std::string err;
    std::string out;
};

// Runs one call with both report streams captured. A fatal report ends by throwing Program_Exit,
// which is caught here, so the two texts are read after the catch and are filled in whether the
// call returned or exited.
Report_Result report(const std::function<void()>& call)
{
    Report_Result result;
    Stream_Capture err(Streams.Error);
    Stream_Capture out(Streams.Output);
    try {
        call();
    } catch (const Program_Exit& exit) {
        result.status = exit.status;
    }
    result.err = err.text();
    result.out = out.text();
    return result;
}

// The current token: an identifier never declared, or a keyword, on line 4 of a.zorv.
void set_current_token(int kind, const char* text)
{
    // The whole record is cleared first so that no field set for the case before stays in this
    // one.
    Token = Token_Record{};
    Token.Kind = kind;
    std::snprintf(Token.Text, sizeof Token.Text, "%s", text);
    Token.Line = 3;
    Token.Source_Name = "a.zorv";
}

class SceneErrors : public ::testing::Test {
   protected:
    void TearDown() override
    {
        // Token is shared state that the tests overwrite, so it goes back to its default values
        // after each test, and Options with it.
        Options = Options_Record{};
        Token = Token_Record{};
    }
};

TEST_F(SceneErrors, FatalReportsPrintHeaderMessageAndFoundInstead)
{
    struct Case {
        int token_kind;
        const char* token_text;
        std::function<void()> call;
        const char* err;
    };
    const std::string header = "\nError in file a.zorv line 4\n";
    // A text passed as the argument of %s keeps its own percent signs: the "%d" inside the "50% of
    // a message" case must come out unchanged instead of being taken as a format.
    const Case cases[] = {
        {IDENTIFIER_TOKEN, "ball", [] { expected("float"); },
         "float expected but undeclared identifier 'ball' found instead.\n"},
        {SPHERE_TOKEN, "sphere", [] { expected_token(LEFT_CURLY_TOKEN); },
         "{ expected but sphere found instead.\n"},
        {FLOAT_ID_TOKEN, "f", [] { expected_token(COLOUR_TOKEN); },
         "color expected but float identifier found instead.\n"},
        {SPHERE_TOKEN, "", [] { scene_error("%s", "50% of a message %d"); }, "50% of a message %d"},
        {SPHERE_TOKEN, "", [] { scene_error("Attempted to redefine %s as %s", "a", "b"); },
         "Attempted to redefine a as b"},
        {SPHERE_TOKEN, "", [] { out_of_memory("brace stack"); },
         "Out of memory.  Cannot allocate brace stack.\n"},
        {LEFT_ANGLE_TOKEN, "", [] { missing_open_brace(SPHERE_TOKEN); },
         "Missing { after sphere,  < found instead.\n"},
        {END_OF_FILE_TOKEN, "", [] { no_matching_close_brace(CAMERA_TOKEN); },
         "No matching } in camera, End of File found instead.\n"},
    };
    for (const Case& c : cases) {
        set_current_token(c.token_kind, c.token_text);
        const Report_Result result = report(c.call);
        EXPECT_EQ(result.status, EXIT_STATUS_ERROR) << c.err;
        EXPECT_EQ(result.err, header + c.err);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(SceneErrors, WarningsSpeakFromTheirVersionOn)
{
    struct Case {
        double version;
        std::function<void()> call;
        const char* out;
        const char* err;
    };
    // The version given to scene_warning is an inclusive lower bound: a bound of 1.5 is silent at
    // 1.0 and speaks at 1.5, while 0.0 already speaks at 1.0. misplaced_warning is given no
    // version, is silent at 1.49 and speaks at 1.5, and prints to the error stream instead of the
    // output stream.
    const Case cases[] = {
        {1.0, [] { scene_warning(1.5, "Should use distance keyword."); }, "", ""},
        {1.5, [] { scene_warning(1.5, "Should use distance keyword."); },
         "\nWarning in file a.zorv line 4\nShould use distance keyword.", ""},
        {1.0, [] { scene_warning(0.0, "Scale %c by 0.0\n", 'X'); },
         "\nWarning in file a.zorv line 4\nScale X by 0.0\n", ""},
        {1.49, [] { misplaced_warning(OBJECT_ID_TOKEN, OBJECT_TOKEN); }, "", ""},
        {1.5, [] { misplaced_warning(OBJECT_ID_TOKEN, OBJECT_TOKEN); }, "",
         "\nWarning in file a.zorv line 4\nFound object identifier that should be in object statement"},
    };
    for (const Case& c : cases) {
        set_current_token(SPHERE_TOKEN, "");
        Language.Version = c.version;
        const Report_Result result = report(c.call);
        // A warning returns to its caller, so the status is 0 for the cases that print as well as
        // for the silent ones.
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

}  // namespace
}  // namespace zorvex
