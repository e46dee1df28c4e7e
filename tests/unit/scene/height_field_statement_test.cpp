// The height_field statement read from small scene texts over a Targa the test writes.
#include "scene/height_field_statement.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "geometry/csg.h"
#include "geometry/height_field.h"
#include "render/frame.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

class Height_Field_Statement : public ::testing::Test {
   protected:
    // An 8 x 8 true-colour Targa, all heights 0 (short enough a name for a scene token).
    void SetUp() override
    {
        picture_ = "/tmp/zorvex_hf_" + std::to_string(getpid()) + ".tga";
        std::string bytes(18, '\0');
        bytes[2] = 2;
        bytes[12] = 8;
        bytes[14] = 8;
        bytes[16] = 24;
        bytes.append(8 * 8 * 3, '\0');
        std::FILE* file = std::fopen(picture_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    void TearDown() override
    {
        Frame.Objects.clear();
        Frame.Light_Sources.clear();
        std::remove(picture_.c_str());
    }

    // The statement's text with the picture named: `kind "picture" rest`.
    std::string statement(const std::string& rest) const
    {
        return "height_field { tga \"" + picture_ + "\" " + rest + " }\n";
    }

    std::string picture_;
};

TEST_F(Height_Field_Statement, ModifiersApplyBeforeTheGridIsBuilt)
{
    std::unique_ptr<Object> object;
    const Parse_Result result =
        run_on_text(statement("water_level 0.5 smooth scale <2, 1, 1>"), [&] { object = read_object(); });
    ASSERT_EQ(result.status, 0) << result.err;
    auto& field = static_cast<Height_Field&>(*object);
    EXPECT_EQ(field.bounding_box->corner1.y, 32768.0);
    EXPECT_NE(field.norm, nullptr);
    EXPECT_NE(field.type_flags & BOTH_SIDES_LIT_FLAG, 0u);
    // Block size ceil(sqrt(9)) = 3: a progress dot at grid rows 0, 3 and 6.
    EXPECT_EQ(result.err, "...");
    Vector corner;
    transform_point(corner, {8, 65536, 8}, *field.trans);
    EXPECT_DOUBLE_EQ(corner.x, 2.0);
    EXPECT_DOUBLE_EQ(corner.y, 1.0);
    EXPECT_DOUBLE_EQ(corner.z, 1.0);
}

TEST_F(Height_Field_Statement, ADeclaredFieldMadeSmoothGetsItsNormalsAndKeepsItsHeights)
{
    const Parse_Result result = run_on_text(
        "#declare Land = " + statement("") + "height_field { Land smooth }\n", [] { parse_scene(); });
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Frame.Objects.size(), 1u);
    const auto& field = static_cast<const Height_Field&>(*Frame.Objects.back());
    EXPECT_NE(field.norm, nullptr);
    // The declared field went with the end of the parse; the copy holds the heights.
    ASSERT_NE(field.heights, nullptr);
    EXPECT_EQ(field.heights.use_count(), 1);
}

TEST_F(Height_Field_Statement, InsideCsgEveryHitIsPushed)
{
    const Parse_Result result =
        run_on_text("intersection { " + statement("") + " box { <0, 0, 0>, <1, 1, 1> } }\n" + statement(""),
                    [] { parse_scene(); });
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(Frame.Objects.size(), 2u);
    const auto& alone = static_cast<const Height_Field&>(*Frame.Objects[1]);
    EXPECT_FALSE(alone.in_csg);
    auto& csg = static_cast<Csg&>(*Frame.Objects[0]);
    const auto& child = static_cast<const Height_Field&>(*csg.child_list.back());
    EXPECT_TRUE(child.in_csg);
}

}  // namespace
}  // namespace zorvex
