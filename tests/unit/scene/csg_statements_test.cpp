// CSG statements read from small scene texts: tables, child order, the difference's
// inversions, the warnings, and how finished CSG objects reach the frame.
#include "scene/csg_statements.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "geometry/csg.h"
#include "geometry/sphere.h"
#include "render/frame.h"
#include "render/light_source.h"
#include "scene/parser.h"
#include "scene/tokenizer.h"
#include "unit/control/stream_capture.h"

namespace zorvex {
namespace {

class Csg_Statements : public ::testing::Test {
   protected:
    void SetUp() override
    {
        Options = Options_Record{};
        char name[] = "/tmp/zorvex_csg_XXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        scene_name_ = name;
    }
    void TearDown() override
    {
        Frame.Light_Sources.clear();
        Frame.Objects.clear();
        std::remove(scene_name_.c_str());
    }

    // Parses a whole scene and answers what the output stream (the warnings) got.
    std::string parse(const std::string& text)
    {
        Stream_Capture output(Streams.Output);
        Stream_Capture errors(Streams.Error);
        std::FILE* file = std::fopen(scene_name_.c_str(), "w");
        std::fputs(text.c_str(), file);
        std::fclose(file);
        open_scene_file(scene_name_.c_str());
        try {
            parse_scene();
        } catch (const Program_Exit&) {
            ADD_FAILURE() << "scene stopped: " << errors.text();
        }
        close_scene_file();
        return output.text();
    }

    std::string warning(int line, const std::string& message) const
    {
        return "\nWarning in file " + scene_name_ + " line " + std::to_string(line) + "\n" + message;
    }

    // The only object of the frame, as a CSG object.
    static Csg& only_csg()
    {
        EXPECT_EQ(Frame.Objects.size(), 1u);
        auto* csg = dynamic_cast<Csg*>(Frame.Objects.back().get());
        EXPECT_NE(csg, nullptr);
        return *csg;
    }

    std::string scene_name_;
};

const Sphere& sphere_of(const std::unique_ptr<Object>& object)
{
    return dynamic_cast<const Sphere&>(*object);
}

TEST_F(Csg_Statements, EachKeywordGivesItsTableAndChildrenRunInReverseOrder)
{
    struct Case {
        const char* keyword;
        Csg_Table table;
        bool inverts_later_children;
    };
    const Case cases[] = {
        {"union", Csg_Table::UNION_TABLE, false},
        {"composite", Csg_Table::UNION_TABLE, false},
        {"merge", Csg_Table::MERGE_TABLE, false},
        {"intersection", Csg_Table::INTERSECTION_TABLE, false},
        {"difference", Csg_Table::INTERSECTION_TABLE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        Options.Use_Bounding_Slabs = 0;
        parse(std::string(c.keyword) +
              " { sphere { <1, 0, 0>, 1 } sphere { <2, 0, 0>, 1 } sphere { <3, 0, 0>, 1 pigment { colour red "
              "1 } } }\n");
        const Csg& csg = only_csg();
        EXPECT_EQ(csg.table, c.table);
        ASSERT_EQ(csg.child_list.size(), 3u);
        // List order: the last child of the text first. Only the first of the text is
        // never inverted by a difference.
        const double expected_x[] = {3, 2, 1};
        for (int i = 0; i < 3; i++) {
            const Sphere& child = sphere_of(csg.child_list[i]);
            EXPECT_EQ(child.center.x, expected_x[i]);
            EXPECT_EQ(child.inverted, c.inverts_later_children && i < 2 ? 1 : 0);
            EXPECT_TRUE(child.type_flags & CHILD_FLAG);
        }
        EXPECT_EQ(csg.type_flags, COMPOUND_FLAG | TEXTURED_FLAG);
        EXPECT_EQ(csg.extent_low.x, 0.0);
        EXPECT_EQ(csg.extent_size.x, 4.0);
        Frame.Objects.clear();
    }
}

TEST_F(Csg_Statements, WarningsFollowTheLanguageVersion)
{
    struct Case {
        const char* text;
        const char* message;  // the one warning on the output stream, or none
    };
    const Case cases[] = {
        {"composite { sphere { <0, 0, 0>, 1 } sphere { <1, 0, 0>, 1 } }\n", "Use union instead of composite"},
        {"union { sphere { <0, 0, 0>, 1 } }\n", "Should have at least 2 objects in csg"},
        {"union { }\nsphere { <0, 0, 0>, 1 }\n", "Should have at least 2 objects in csg"},
        {"intersection { sphere { <0, 0, 0>, 1 } light_source { <0, 0, 0> colour red 1 } }\n",
         "Patch objects not allowed in intersection"},
        {"difference { light_source { <0, 0, 0> colour red 1 } sphere { <0, 0, 0>, 1 } }\n",
         "Patch objects not allowed in intersection"},
        // Before version 1.5 composite and a lone child are fine.
        {"version 1.0 composite { sphere { <0, 0, 0>, 1 } }\n", nullptr},
    };
    // The default pigment gets a pattern, so that no object warns about a missing one.
    const std::string coloured = "default { pigment { colour red 1 } } ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(coloured + c.text), c.message ? warning(1, c.message) : "");
        Frame.Light_Sources.clear();
        Frame.Objects.clear();
    }
}

TEST_F(Csg_Statements, DissolvedUnionChildrenShareItsTextureListByIdentity)
{
    parse(
        "union {\n"
        "  sphere { <1, 0, 0>, 1 }\n"
        "  sphere { <2, 0, 0>, 1 pigment { colour green 1 } }\n"
        "  sphere { <3, 0, 0>, 1 }\n"
        "  pigment { colour red 1 }\n"
        "}\n");
    // The union record is gone; its children are the frame's objects, in text order.
    ASSERT_EQ(Frame.Objects.size(), 3u);
    const Object& first = *Frame.Objects[2];
    const Object& second = *Frame.Objects[1];
    const Object& third = *Frame.Objects[0];
    EXPECT_EQ(sphere_of(Frame.Objects[2]).center.x, 1.0);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_EQ(first.texture, third.texture);
    EXPECT_NE(second.texture, first.texture);
    // The dissolved union held the third reference; the two children keep the list.
    EXPECT_EQ(first.texture.use_count(), 2);
    EXPECT_EQ(first.texture->pigment->colour->red, 1.0);
}

TEST_F(Csg_Statements, OnlyUnclippedUnboundedUnionsDissolve)
{
    struct Case {
        const char* text;
        std::size_t frame_objects;  // 2: dissolved into the two spheres; 1: kept
    };
    const Case cases[] = {
        {"union { sphere { <1, 0, 0>, 1 } sphere { <2, 0, 0>, 1 } clipped_by { sphere { <0, 0, 0>, 9 } } }\n",
         1},
        {"union { sphere { <1, 0, 0>, 1 } sphere { <2, 0, 0>, 1 } bounded_by { sphere { <0, 0, 0>, 9 } } }\n",
         1},
        {"merge { sphere { <1, 0, 0>, 1 } sphere { <2, 0, 0>, 1 } }\n", 1},
        {"union { sphere { <1, 0, 0>, 1 } sphere { <2, 0, 0>, 1 } inverse }\n", 1},
        // Inverted twice a union is a union again; an inverted intersection is a union.
        {"union { sphere { <1, 0, 0>, 1 } sphere { <2, 0, 0>, 1 } inverse inverse }\n", 2},
        {"intersection { sphere { <1, 0, 0>, 1 } sphere { <2, 0, 0>, 1 } inverse }\n", 2},
        // A merge inverted becomes an intersection, and inverted again a union.
        {"merge { sphere { <1, 0, 0>, 1 } sphere { <2, 0, 0>, 1 } inverse inverse }\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        parse(c.text);
        EXPECT_EQ(Frame.Objects.size(), c.frame_objects);
        Frame.Objects.clear();
    }
}

TEST_F(Csg_Statements, LightsInsideCsgJoinTheLightList)
{
    for (int slabs : {1, 0}) {
        SCOPED_TRACE(slabs);
        Options.Use_Bounding_Slabs = slabs;
        parse(
            "union {\n"
            "  light_source { <1, 0, 0> colour red 1 }\n"
            "  merge { sphere { <0, 0, 0>, 1 } light_source { <2, 0, 0> colour red 1 } }\n"
            "}\n");
        ASSERT_EQ(Frame.Light_Sources.size(), 2u);
        // Finished in list order (the merge first), each put in front of the list.
        EXPECT_EQ(Frame.Light_Sources[0]->location.x, 1.0);
        EXPECT_EQ(Frame.Light_Sources[1]->location.x, 2.0);
        Frame.Light_Sources.clear();
        Frame.Objects.clear();
    }
}

TEST_F(Csg_Statements, NestingAsDeepAsTheBracesAllow)
{
    // 198 nested CSG statements around a sphere: 199 open braces, the most there may be.
    for (const char* keyword : {"union", "intersection", "difference"}) {
        SCOPED_TRACE(keyword);
        Options.Use_Bounding_Slabs = 0;
        std::string text;
        for (int i = 0; i < 198; i++) text += std::string(keyword) + " { sphere { <0, 0, 0>, 2 } ";
        text += "sphere { <0, 0, 0>, 1 }";
        for (int i = 0; i < 198; i++) text += " }";
        parse(text + "\n");
        const Csg& outer = only_csg();
        EXPECT_EQ(outer.child_list.size(), 2u);
        EXPECT_EQ(outer.extent_size.x, 4.0);
        Frame.Objects.clear();
    }
}

}  // namespace
}  // namespace zorvex
