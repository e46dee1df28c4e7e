// The quadric, triangle and smooth_triangle statements read from small scene texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "geometry/quadric.h"
#include "geometry/triangle.h"
#include "scene/object_statements.h"
#include "scene/quadric_statement.h"
#include "scene/triangle_statements.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

// Reads one object statement of the text.
Parse_Result read_one(const std::string& text, std::unique_ptr<Object>& object)
{
    // The object belongs to the caller, so it outlives the parse. When reading stops early the
    // assignment is not reached and the pointer keeps its former value.
    return run_on_text(text, [&] { object = read_object(); });
}

// Reads one statement that must be read without error and print `out`; answers the
// object as its kind, or null when it is another kind.
template <typename Kind>
const Kind* read_kind(const std::string& text, const std::string& out, std::unique_ptr<Object>& object)
{
    // These checks do not end the test, and the returned pointer is only a view into the caller's
    // object. Callers must test it for null and keep the object alive while they use it.
    const Parse_Result result = read_one(text, object);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, out);
    return dynamic_cast<const Kind*>(object.get());
}

const std::string DEGENERATE_LINE_2 = "Degenerate triangle on line 2.  Please remove.\n";

TEST(QuadricStatement, ReadsTheTenCoefficientsInOrder)
{
    struct Case {
        const char* text;
        Vector square, mixed, linear;
        double constant;
        int has_square_terms;
    };
    // The flag is 1 as soon as a square or mixed term differs from zero, and 0 when only linear
    // terms and the constant remain. An all-zero quadric is read without complaint. The numbers
    // are exactly representable, so they can be compared with ==.
    const Case cases[] = {
        {"quadric { <1, 2, 3>, <4, 5, 6>, <7, 8, 9>, 10 }", {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 10, 1},
        // Commas are optional; a mixed term alone sets the flag.
        {"quadric { <0, 0, 0> <0, 0, 0.5> <0, 0, 0>, -1 }", {0, 0, 0}, {0, 0, 0.5}, {0, 0, 0}, -1, 1},
        // A plane written as a quadric is solved linearly.
        {"quadric { <0, 0, 0>, <0, 0, 0>, <0, 1, 0>, -3 }", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, -3, 0},
        {"quadric { <0, 0, 0>, <0, 0, 0>, <0, 0, 0>, 0 }", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Object> object;
        const auto* quadric = read_kind<Quadric>(c.text, "", object);
        ASSERT_NE(quadric, nullptr);
        EXPECT_EQ(quadric->square_terms.x, c.square.x);
        EXPECT_EQ(quadric->square_terms.y, c.square.y);
        EXPECT_EQ(quadric->square_terms.z, c.square.z);
        EXPECT_EQ(quadric->mixed_terms.z, c.mixed.z);
        EXPECT_EQ(quadric->linear_terms.x, c.linear.x);
        EXPECT_EQ(quadric->linear_terms.y, c.linear.y);
        EXPECT_EQ(quadric->constant, c.constant);
        EXPECT_EQ(quadric->has_square_terms, c.has_square_terms);
        // A quadric carries no flags, unlike the triangles below, which are marked as patches.
        EXPECT_EQ(quadric->type_flags, 0u);
    }
}

TEST(QuadricStatement, ModifiersRewriteTheCoefficients)
{
    std::unique_ptr<Object> object;
    const Parse_Result result =
        read_one("quadric { <1, 1, 1>, <0, 0, 0>, <0, 0, 0>, -1 translate <1, 0, 0> inverse }", object);
    // Has to stop the test on failure, because the next line dereferences the object.
    ASSERT_EQ(result.status, 0) << result.err;
    const auto& quadric = dynamic_cast<const Quadric&>(*object);
    // -((x - 1)^2 + y^2 + z^2 - 1) = -x^2 - y^2 - z^2 + 2x.
    EXPECT_EQ(quadric.square_terms.x, -1.0);
    EXPECT_EQ(quadric.linear_terms.x, 2.0);
    // Moving by 1 adds 1 to the constant, giving 1 - 1 = 0, and inverse then negates it. A
    // negative zero would still compare equal.
    EXPECT_EQ(quadric.constant, 0.0);
}

TEST(TriangleStatement, ReadsTheVerticesAndReportsADegenerateOneOnItsLine)
{
    struct Case {
        const char* text;
        int degenerate;
        std::string out;
    };
    const Case cases[] = {
        {"\ntriangle { <0, 0, 0>, <1, 0, 0>, <0, 1, 0> }", 0, ""},
        {"\ntriangle { <0, 0, 0> <1, 0, 0> <0, 1, 0> translate <0, 0, 5> }", 0, ""},
        {"\ntriangle { <1, 1, 1>, <1, 1, 1>, <1, 1, 1> }", 1, DEGENERATE_LINE_2},
        // The report names the line of the token read after the third vertex.
        {"\ntriangle { <0, 0, 0>, <1, 1, 1>, <2, 2, 2>\n}", 1,
         "Degenerate triangle on line 3.  Please remove.\n"},
        {"\ntriangle { <0, 0, 0>, <0, 0, 0>, <1, 0, 0> translate x\n\n }", 1, DEGENERATE_LINE_2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Object> object;
        const auto* triangle = read_kind<Triangle>(c.text, c.out, object);
        ASSERT_NE(triangle, nullptr);
        EXPECT_EQ(triangle->face.degenerate, c.degenerate);
        EXPECT_EQ(triangle->type_flags, PATCH_FLAG);
    }
    std::unique_ptr<Object> object;
    // Modifiers act on the stored vertices: the third one, <0, 1, 0>, ends at <0, 1, 5>.
    read_one("triangle { <0, 0, 0>, <1, 0, 0>, <0, 1, 0> translate <0, 0, 5> }", object);
    const auto& moved = dynamic_cast<const Triangle&>(*object);
    EXPECT_EQ(moved.face.vertex3.y, 1.0);
    EXPECT_EQ(moved.face.vertex3.z, 5.0);
}

TEST(SmoothTriangleStatement, NormalisesTheNormalsAndReportsShortOnes)
{
    struct Case {
        const char* text;
        int degenerate;
        std::string out;
        Vector normal1;  // as stored, for vertex <0, 0, 0>
    };
    // Each vertex is followed by its normal, and a bare z stands for <0, 0, 1>. Normals are
    // divided by their length: <0, 0, -2> becomes <0, 0, -1>, and <3, 0, 4> with length 5 becomes
    // <0.6, 0, 0.8>. The last case repeats a vertex, so the face itself is degenerate although its
    // normals are fine.
    const Case cases[] = {
        {"\nsmooth_triangle { <0, 0, 0>, <0, 0, -2>, <1, 0, 0>, <0, 0, -1>, <0, 1, 0>, <0, 0, -1> }",
         0,
         "",
         {0, 0, -1}},
        {"\nsmooth_triangle { <0, 0, 0> <3, 0, 4> <1, 0, 0> z <0, 1, 0> z }", 0, "", {0.6, 0, 0.8}},
        // A short normal is reported but kept as it is; the triangle is still hit.
        {"\nsmooth_triangle { <0, 0, 0>, <0, 0, 1e-10>, <1, 0, 0>, z, <0, 1, 0>, z }",
         0,
         DEGENERATE_LINE_2,
         {0, 0, 1e-10}},
        {"\nsmooth_triangle { <0, 0, 0>, z, <0, 0, 0>, z, <1, 0, 0>, z }", 1, DEGENERATE_LINE_2, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Object> object;
        const auto* triangle = read_kind<Smooth_Triangle>(c.text, c.out, object);
        ASSERT_NE(triangle, nullptr);
        EXPECT_EQ(triangle->face.degenerate, c.degenerate);
        EXPECT_EQ(triangle->type_flags, PATCH_FLAG | BOTH_SIDES_LIT_FLAG);
        // vertex1 and vertex2 may have been exchanged: find the normal of <0, 0, 0>.
        const Vector& stored = triangle->face.vertex1.x == 0 && triangle->face.vertex1.y == 0
                                   ? triangle->normal1
                                   : triangle->normal2;
        // Compared with a small tolerance, because 0.6 and 0.8 come from a rounded division.
        EXPECT_DOUBLE_EQ(stored.x, c.normal1.x);
        EXPECT_DOUBLE_EQ(stored.z, c.normal1.z);
    }
}

TEST(TriangleStatements, MissingValuesStopTheParse)
{
    // Each text lacks its last value (third vertex, third normal, constant), so the closing brace
    // stands where a value is due.
    const char* texts[] = {
        "triangle { <0, 0, 0>, <1, 0, 0> }",
        "smooth_triangle { <0, 0, 0>, z, <1, 0, 0>, z, <0, 1, 0> }",
        "quadric { <1, 1, 1>, <0, 0, 0>, <0, 0, 0> }",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::unique_ptr<Object> object;
        const Parse_Result result = read_one(text, object);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(error_header(1), 0), 0u) << result.err;
    }
}

}  // namespace
}  // namespace zorvex
