// The poly, cubic, quartic and torus statements read from small scene texts.
#include "scene/polynomial_statements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/polynomial_surface.h"
#include "scene/object_statements.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

// Single statements go through read_object, and the resulting Poly is checked for its order,
// coefficients, flags and extent, or the run for its error message. The coefficient lists are
// generated as 1, 2, 3 and so on, so that a lost, repeated or misplaced value shows up when the
// stored vector is compared with the same sequence. Cubic, quartic and torus are checked as Poly
// objects too, of fixed order 3, 4 and 4. After an error the object stays null and only status and
// message count.
Parse_Result read_one(const std::string& text, std::unique_ptr<Object>& object)
{
    return run_on_text(text, [&] { object = read_object(); });
}

// "<1, 2, ... count>", every other comma left out.
std::string numbered_coefficients(int count)
{
    std::string text = "<";
    for (int i = 1; i <= count; i++) {
        text += std::to_string(i);
        // An odd i puts the comma in, giving "<1, 2 3, 4 5", so both ways of separating
        // coefficients are read in one list.
        if (i < count) text += i % 2 ? ", " : " ";
    }
    return text + ">";
}

std::vector<double> numbered(int count)
{
    std::vector<double> values;
    for (int i = 1; i <= count; i++) values.push_back(i);
    return values;
}

TEST(PolynomialStatements, ReadTheOrderAndTheCoefficientsInOrder)
{
    struct Case {
        std::string text;
        int order;
        int sturm;
    };
    // An order n needs (n+1)(n+2)(n+3)/6 coefficients: 10 for 2, 84 for 6 and 816 for 15. A change
    // of order must change the count with it.
    const Case cases[] = {
        {"poly { 2, " + numbered_coefficients(10) + " }", 2, 0},
        // The integer part of the order; the comma after it is optional.
        {"poly { 6.9 " + numbered_coefficients(84) + " sturm }", 6, 1},
        {"poly { 15, " + numbered_coefficients(816) + " }", 15, 0},
        {"cubic { " + numbered_coefficients(20) + " }", 3, 0},
        {"quartic { " + numbered_coefficients(35) + " sturm }", 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 30));
        std::unique_ptr<Object> object;
        const Parse_Result result = read_one(c.text, object);
        ASSERT_EQ(result.status, 0) << result.err;
        const auto* poly = dynamic_cast<const Poly*>(object.get());
        ASSERT_NE(poly, nullptr);
        EXPECT_EQ(poly->order, c.order);
        EXPECT_EQ(poly->sturm, c.sturm);
        EXPECT_EQ(poly->coefficients, numbered(poly_term_count(c.order)));
        EXPECT_EQ(poly->type_flags, STURM_OK_FLAG);
        EXPECT_EQ(poly->extent_size.x, HUGE_EXTENT);
    }
}

TEST(PolynomialStatements, TorusIsAnOrderFourPolyWithItsBox)
{
    std::unique_ptr<Object> object;
    const Parse_Result result = read_one("torus { 2 0.5 translate <0, 1, 0> inverse }", object);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto* torus = dynamic_cast<const Poly*>(object.get());
    ASSERT_NE(torus, nullptr);
    EXPECT_EQ(torus->order, 4);
    // Index 34 is the last of the 35 terms. With R = 2 and r = 0.5 it is (4 - 0.25)^2 = 14.0625,
    // which shows that translate leaves the coefficients as they were.
    EXPECT_EQ(torus->coefficients[34], 14.0625);  // (R^2 - r^2)^2
    EXPECT_EQ(torus->inverted, 1);
    EXPECT_EQ(torus->extent_low.y, -1.0);
    EXPECT_EQ(torus->extent_size.y, 4.0);
    EXPECT_EQ(torus->inside({0, 1, 0}), 1);  // inverted: the hole counts as inside
    // After the move by 1 in y this point lies on the centre line of the tube, at distance R = 2
    // from the axis, so inversion makes it outside.
    EXPECT_EQ(torus->inside({2, 1, 0}), 0);
}

TEST(PolynomialStatements, BadStatementsStopWithTheirMessages)
{
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string out_of_range = "Order of poly is out of range";
    // The order is cut to an integer before the test, so 1.99 counts as 1 and fails. Order 16
    // comes with its full 969 coefficients, so that only the order can be at fault.
    const Case cases[] = {
        {"poly { 1, <1, 2, 3, 4> }", out_of_range},
        {"poly { 1.99, <1, 2, 3, 4> }", out_of_range},
        {"poly { 16, " + numbered_coefficients(969) + " }", out_of_range},
        {"poly { -3, <1> }", out_of_range},
        {"poly { 1e300, <1> }", out_of_range},
        {"poly { 2, <1, 2, 3> }", "float factor expected but > found instead.\n"},
        {"poly { 2, " + numbered_coefficients(11) + " }", "> expected but float constant found instead.\n"},
        {"cubic { 1, 2 }", "< expected but float constant found instead.\n"},
        {"torus { 1 }", "float factor expected but } found instead.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::unique_ptr<Object> object;
        const Parse_Result result = read_one(c.text, object);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, error_header(1) + c.message);
    }
}

}  // namespace
}  // namespace zorvex
