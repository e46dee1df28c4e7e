// The declare statement: kinds, redefinition, the declared-value table's limits, and
// the independence of values taken from it.
#include <gtest/gtest.h>

#include <string>

#include "geometry/sphere.h"
#include "render/frame.h"
#include "scene/declared_values.h"
#include "scene/parser.h"
#include "scene/scene_statements.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

// Reads the declare statements of the text ("#declare" first in each) and nothing else.
Parse_Result declare_all(const std::string& text)
{
    return run_on_text(text, [] {
        for (;;) {
            next_token();
            // The first token of another kind, the end of the file included, ends the loop and is
            // put back.
            if (Token.Kind != DECLARE_TOKEN) {
                push_back_token();
                return;
            }
            // Starts at the name, as the declare word has been taken above.
            read_declare_statement();
        }
    });
}

TEST(Declare, FloatsAndVectors)
{
    struct Case {
        const char* value;
        int kind;
        Vector expected;
    };
    // For a float only the x of the expected vector is compared. In 2*y+1 the float is added to
    // every component: <0,2,0> becomes <1,3,1>.
    const Case cases[] = {
        {"x", VECTOR_VALUE, {1, 0, 0}},       {"2*3", FLOAT_VALUE, {6, 0, 0}},
        {"<1,2,3>", VECTOR_VALUE, {1, 2, 3}}, {"-(1+2)", FLOAT_VALUE, {-3, 0, 0}},
        {"2*y+1", VECTOR_VALUE, {1, 3, 1}},   {"clock", FLOAT_VALUE, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Parse_Result result = declare_all(std::string("#declare A = ") + c.value + "\n");
        ASSERT_EQ(result.status, 0) << c.value << result.err;
        // The first name declared has number 1. The kind must be right before the branches below
        // dereference a value of that kind.
        ASSERT_EQ(declared_kind(1), c.kind) << c.value;
        if (c.kind == FLOAT_VALUE) {
            EXPECT_DOUBLE_EQ(*declared_float(1), c.expected.x) << c.value;
        } else {
            EXPECT_DOUBLE_EQ(declared_vector(1)->x, c.expected.x) << c.value;
            EXPECT_DOUBLE_EQ(declared_vector(1)->y, c.expected.y) << c.value;
            EXPECT_DOUBLE_EQ(declared_vector(1)->z, c.expected.z) << c.value;
        }
    }
}

TEST(Declare, RedefinitionKeepsTheKind)
{
    // The right side is read while the old value still stands, so A becomes 1 + 1, and C keeps its
    // red 1 and gains green 1. A redefinition reuses the number of its name, so the count stays at
    // 2.
    Parse_Result result = declare_all(
        "#declare A = 1\n#declare A = A + 1\n#declare C = colour red 1\n"
        "#declare C = colour C green 1\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_DOUBLE_EQ(*declared_float(1), 2.0);
    EXPECT_DOUBLE_EQ(declared_colour(2)->red, 1.0);
    EXPECT_DOUBLE_EQ(declared_colour(2)->green, 1.0);
    EXPECT_EQ(declared_count(), 2);

    struct Case {
        const char* text;
        int line;
        std::string message;
    };
    const Case cases[] = {
        // Only the expression tells float from vector: checked after it is read.
        {"#declare A = 1\n#declare A = <1,2,3>\n", 3,
         "Attempted to redefine float identifier as vector identifier"},
        {"#declare V = x\n#declare V = 2\n", 3,
         "Attempted to redefine vector identifier as float identifier"},
        {"#declare A = 1\n#declare A = colour red 1\n", 2,
         "Attempted to redefine float identifier as colour identifier"},
        {"#declare S = sphere { <0,0,0>, 1 }\n#declare S = 1\n", 3,
         "Attempted to redefine object identifier as float identifier"},
        {"#declare A = 1\n#declare A = sphere { <0,0,0>, 1 }\n", 2,
         "Attempted to redefine float identifier as object identifier"},
    };
    for (const Case& c : cases) {
        result = declare_all(c.text);
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.err, (c.line == 3 ? "\n" : "") + error_header(c.line) + c.message) << c.text;
    }
}

TEST(Declare, ANameCannotBeUsedInItsOwnFirstDeclaration)
{
    struct Case {
        const char* text;
        std::string message;
    };
    // The message depends on where the unknown name stands: first in the value, after the plus, or
    // inside the angle brackets.
    const Case cases[] = {
        {"#declare A = A\n", "object expected but undeclared identifier 'A' found instead.\n"},
        {"#declare A = 1 + A\n", "vector factor expected but undeclared identifier 'A' found instead.\n"},
        {"#declare A = <A, 1, 2>\n", "float factor expected but undeclared identifier 'A' found instead.\n"},
    };
    for (const Case& c : cases) {
        Parse_Result result = run_on_text(c.text, [] { parse_scene(); });
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.err, error_header(1) + c.message) << c.text;
    }
}

TEST(Declare, NameAndEqualsAreRequired)
{
    struct Case {
        const char* text;
        std::string message;
    };
    // The word sphere belongs to the language, so it cannot become a name.
    const Case cases[] = {
        {"#declare sphere = 1\n", "undeclared identifier expected but sphere found instead.\n"},
        {"#declare A 1\n", "= expected but float constant found instead.\n"},
    };
    for (const Case& c : cases) {
        Parse_Result result = declare_all(c.text);
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.err, error_header(1) + c.message) << c.text;
    }
}

TEST(Declare, AtMost999Names)
{
    auto declares = [](int count) {
        std::string text;
        for (int i = 1; i <= count; i++)
            text += "#declare N" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        return text;
    };
    // The radius N999 shows that the last name allowed can be used. Max_Symbols is set to 2000 so
    // that the limit met is the one on declared values.
    auto run = [&](int count) {
        return run_on_text(
            declares(count) + "sphere { <0,0,0>, N999 }\n", [] { parse_scene(); },
            [] { Options.Max_Symbols = 2000; });
    };
    Parse_Result result = run(999);
    EXPECT_EQ(result.status, 0) << result.err;

    result = run(1000);
    EXPECT_EQ(result.status, 1);
    // After the progress dots of the tokens read so far.
    const std::string message = error_header(1000) + "Too many constants \"DECLARED\"";
    // The sizes are unsigned, so with a shorter text the subtraction below would wrap around.
    ASSERT_GE(result.err.size(), message.size());
    EXPECT_EQ(result.err.substr(result.err.size() - message.size()), message);
}

TEST(Declare, ObjectsTakenFromTheTableAreIndependentCopies)
{
    // The redefinition reads the old S while building the new one; the old one is freed
    // only afterwards.
    Parse_Result result = run_on_text(
        "#declare S = sphere { <0,0,0>, 1 }\n#declare S = object { S translate <5,0,0> }\n"
        "object { S translate <0,5,0> }\nobject { S }\n",
        [] { parse_scene(); });
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Frame.Objects.size(), 2u);
    // Objects are appended in the order of the text.
    const Object& first = *Frame.Objects.front();
    const Object& second = *Frame.Objects.back();
    // S is moved by 5 in x, so the low x is 5 - 1 = 4 in both objects. The first also moves by 5
    // in y, to a low y of 4; the second keeps -1, so that move did not reach the S in the table.
    EXPECT_DOUBLE_EQ(first.extent_low.x, 4.0);
    EXPECT_DOUBLE_EQ(first.extent_low.y, 4.0);
    EXPECT_DOUBLE_EQ(second.extent_low.x, 4.0);
    EXPECT_DOUBLE_EQ(second.extent_low.y, -1.0);
}

TEST(Declare, TransformsAndCameras)
{
    // The steps apply in text order, the old T last: x = 1 is doubled to 2 and moved to 3. The
    // other order would give 4.
    Parse_Result result =
        declare_all("#declare T = transform { translate x }\n#declare T = transform { scale 2 T }\n");
    ASSERT_EQ(result.status, 0) << result.err;
    Vector moved;
    transform_point(moved, {1, 0, 0}, *declared_transform(1));
    EXPECT_DOUBLE_EQ(moved.x, 3.0);

    result = run_on_text(
        "#declare C = camera { location <1,2,3> }\n#declare C = camera { C translate x }\ncamera { C }\n"
        "sphere { <0,0,0>, 1 }\n",
        [] { parse_scene(); });
    ASSERT_EQ(result.status, 0) << result.err;
    // The old C gives 1 for x and the translation adds 1; z is still the 3 of the old C.
    EXPECT_DOUBLE_EQ(Frame.Camera->Location.x, 2.0);
    EXPECT_DOUBLE_EQ(Frame.Camera->Location.z, 3.0);
}

}  // namespace
}  // namespace zorvex
