// The blob statement read from small scene texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/blob.h"
#include "scene/object_statements.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

Parse_Result read_one(const std::string& text, std::unique_ptr<Object>& object)
{
    return run_on_text(text, [&] { object = read_object(); });
}

TEST(BlobStatement, ReadsTheItemsIntoTheBlob)
{
    struct Case {
        const char* text;
        double threshold;
        int sturm;
        double first_strength;  // of the last component of the text, first in the list
        double last_radius;     // of the first component of the text
    };
    const Case cases[] = {
        {"blob { component 1, 2, <0, 0, 0> component 3 4 <1, 0, 0> }", 1.0, 0, 3, 2},
        {"blob { threshold 0.25 component 1, 2, <0, 0, 0> threshold 0.5 sturm }", 0.5, 1, 1, 2},
        // Any threshold is accepted.
        {"blob { component 1, 2, <0, 0, 0> threshold -1 component -2 1 <0, 1, 0> }", -1.0, 0, -2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::unique_ptr<Object> object;
        const Parse_Result result = read_one(c.text, object);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        const auto* blob = dynamic_cast<const Blob*>(object.get());
        ASSERT_NE(blob, nullptr);
        EXPECT_EQ(blob->type_flags, STURM_OK_FLAG);
        EXPECT_EQ(blob->threshold, c.threshold);
        EXPECT_EQ(blob->sturm, c.sturm);
        EXPECT_EQ(blob->components.front().strength, c.first_strength);
        EXPECT_EQ(blob->components.back().radius_squared, c.last_radius * c.last_radius);
    }
}

TEST(BlobStatement, ReportsMissingAndDegenerateComponents)
{
    std::unique_ptr<Object> object;
    Parse_Result result = read_one("blob {\n threshold 0.5\n}", object);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(3) + "Need at least one component in a blob.");

    // Warned as it is made; the blob is read on with the component in it.
    result = read_one("blob { component 1, 0, <0, 0, 0> component 0 1 <0, 0, 0> translate x }", object);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "Degenerate blob element\nDegenerate blob element\n");
    EXPECT_EQ(dynamic_cast<const Blob&>(*object).components.size(), 2u);
}

}  // namespace
}  // namespace zorvex
