// The picture kind and file name, and the image_map, bump_map and material_map
// statements, read from small scene texts over Targa files the tests write.
#include "scene/map_statements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "texture/textures.h"
#include "unit/imagefile/targa_bytes.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

using zorvex_test::Rgb_Bytes;

// A directory with a 2 x 1 true-colour picture rgb.tga and a 2 x 1 picture pal.tga of a
// four-colour palette. The path is short: a file name is one token of at most 39
// characters.
class MapStatementsTest : public testing::Test {
   protected:
    void SetUp() override
    {
        char name[] = "/tmp/zmXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
        write("rgb.tga", zorvex_test::targa_true_colour(2, 1, {{10, 20, 30}, {40, 50, 60}}));
        write("pal.tga",
              zorvex_test::targa_palette(2, 1, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {1, 3}));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    // "dir/name" as a scene string, quotes included.
    std::string file(const std::string& name) const { return "\"" + dir_ + "/" + name + "\""; }

    // The picture of the image map the text declares last as P.
    const Picture& image_map_picture(const std::string& body)
    {
        last_ = read_statements("#declare P = pigment { image_map { " + body + " } }\n");
        EXPECT_EQ(last_.status, 0) << body << last_.err;
        const Pigment* pigment = declared_pigment(declared_count());
        if (pigment == nullptr || pigment->picture == nullptr) {
            ADD_FAILURE() << "no image map: " << body;
            static const Picture none;
            return none;
        }
        EXPECT_EQ(pigment->pattern_type, IMAGE_MAP_PATTERN);
        return *pigment->picture;
    }

    std::string dir_;
    Parse_Result last_;
};

TEST_F(MapStatementsTest, ImageMapDefaultsAndItems)
{
    const Picture& plain = image_map_picture("tga " + file("rgb.tga"));
    EXPECT_EQ(plain.file_type, TGA_FILE);
    EXPECT_EQ(plain.map_type, PLANAR_MAP);
    EXPECT_EQ(plain.interpolation, NO_INTERPOLATION);
    EXPECT_EQ(plain.once, 0);
    EXPECT_EQ(plain.use_colour, 1);
    EXPECT_EQ(plain.gradient.x, 1.0);
    EXPECT_EQ(plain.gradient.y, -1.0);
    EXPECT_EQ(plain.gradient.z, 0.0);
    EXPECT_EQ(plain.pixel_width, 2);
    EXPECT_EQ(plain.rows[1][0], 20);  // the reader filled it: green of the first pixel

    const Picture& items =
        image_map_picture("tga " + file("rgb.tga") + " once interpolate 4.7 map_type 2 use_index");
    EXPECT_EQ(items.once, 1);
    EXPECT_EQ(items.interpolation, 4);
    EXPECT_EQ(items.map_type, CYLINDRICAL_MAP);
    EXPECT_EQ(items.use_colour, 0);
    EXPECT_EQ(image_map_picture("tga " + file("rgb.tga") + " use_index use_color").use_colour, 1);
    EXPECT_EQ(last_.out, "");
}

// The old orientation form: each vector sets the gradient, each float the map type,
// after a warning from version 1.5 on.
TEST_F(MapStatementsTest, OldOrientationForm)
{
    const Picture& picture = image_map_picture("<1, 0, -1> 5.9 tga " + file("rgb.tga"));
    EXPECT_EQ(picture.gradient.x, 1.0);
    EXPECT_EQ(picture.gradient.y, 0.0);
    EXPECT_EQ(picture.gradient.z, -1.0);
    EXPECT_EQ(picture.map_type, TORUS_MAP);
    const std::string warning =
        warning_header(1) + "Should use map_type keyword and/or eliminate orientation.";
    EXPECT_EQ(last_.out, warning + warning);

    // x alone is a vector too; a version below 1.5 reads it silently.
    last_ = read_statements("#version 1.4\n#declare P = pigment { image_map { x tga " + file("rgb.tga") +
                            " } }\n");
    EXPECT_EQ(last_.status, 0) << last_.err;
    EXPECT_EQ(last_.out, "");
    EXPECT_EQ(declared_pigment(declared_count())->picture->gradient.y, 0.0);
}

// png is no reserved word: it stays free as a name and still names the kind.
TEST_F(MapStatementsTest, PngIsRecognisedByItsText)
{
    const std::string missing = "image_map { png \"none.png\" } }\n";
    Parse_Result result = read_statements("#declare png = 1\n#declare P = pigment { " + missing);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Cannot open PNG file none.png\n");
    result = read_statements("#declare P = pigment { " + missing);
    EXPECT_EQ(result.err, "Cannot open PNG file none.png\n");
    // Under the default case rule PNG is another word.
    result = read_statements("#declare P = pigment { image_map { PNG \"none.png\" } }\n");
    EXPECT_EQ(result.err,
              error_header(1) + "map file spec expected but undeclared identifier 'PNG' found instead.\n");
}

TEST_F(MapStatementsTest, FilterItems)
{
    struct Case {
        const char* items;
        std::uint16_t filters[4];
    };
    const Case cases[] = {
        {"filter all 0.5", {127, 127, 127, 127}},  // (int)127.5
        {"filter 2, 1.5", {0, 0, 382, 0}},         // beyond 1 the field still holds it
        {"filter 0.995 0.2", {0, 51, 0, 0}},       // the index is (int)(index + 0.01)
        {"filter 3, -0.5", {0, 0, 0, 0}},          // negative: 0, never a wrap
        {"filter 3, 1e10", {0, 0, 0, 65535}},      // huge: the field's largest value
        {"filter 1, 0.2 filter all 1 filter 0, 0", {0, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        const Picture& picture = image_map_picture("tga " + file("pal.tga") + " " + c.items);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(picture.palette[i].filter, c.filters[i]) << c.items << " entry " << i;
        }
    }
    // alpha is read as filter, after its warning.
    const Picture& alpha = image_map_picture("tga " + file("pal.tga") + " alpha 1, 0.2");
    EXPECT_EQ(alpha.palette[1].filter, 51);
    EXPECT_EQ(last_.out, warning_header(1) + "Keyword ALPHA discontinued.  Use FILTER instead.");
    // filter all on a true-colour picture changes nothing.
    EXPECT_TRUE(image_map_picture("tga " + file("rgb.tga") + " filter all 0.5").palette.empty());
}

TEST_F(MapStatementsTest, BumpMap)
{
    last_ = read_statements("#declare N = normal { bump_map { tga " + file("pal.tga") + " } }\n");
    ASSERT_EQ(last_.status, 0) << last_.err;
    const Normal_Pattern* plain = declared_normal(declared_count());
    EXPECT_EQ(plain->pattern_type, BUMP_MAP_NORMAL);
    EXPECT_EQ(plain->picture->use_colour, 1);
    EXPECT_EQ(plain->amount, 0.0);

    last_ = read_statements("#declare N = normal { bump_map { tga " + file("pal.tga") +
                            " bump_size 2.5 interpolate 2 map_type 1 once use_index } }\n");
    ASSERT_EQ(last_.status, 0) << last_.err;
    const Normal_Pattern* items = declared_normal(declared_count());
    EXPECT_EQ(items->amount, 2.5);
    EXPECT_EQ(items->picture->interpolation, BILINEAR_INTERPOLATION);
    EXPECT_EQ(items->picture->map_type, SPHERICAL_MAP);
    EXPECT_EQ(items->picture->once, 1);
    EXPECT_EQ(items->picture->use_colour, 0);
}

TEST_F(MapStatementsTest, MaterialMapKeepsItsTexturesInOrder)
{
    last_ = read_statements(
        "#declare T = texture { material_map { tga " + file("pal.tga") +
        " once interpolate 2 map_type 1\n"
        "texture { pigment { bozo } } texture { pigment { wood } } texture { pigment { agate } } }\n"
        "translate <1, 0, 0> }\n");
    ASSERT_EQ(last_.status, 0) << last_.err;
    const Texture* material = declared_texture(declared_count());
    ASSERT_EQ(material->texture_type, MATERIAL_TEXTURE);
    ASSERT_EQ(material->material_count(), 3);
    EXPECT_EQ(material->materials[0]->pigment->pattern_type, BOZO_PATTERN);
    EXPECT_EQ(material->materials[1]->pigment->pattern_type, WOOD_PATTERN);
    EXPECT_EQ(material->materials[2]->pigment->pattern_type, AGATE_PATTERN);
    EXPECT_EQ(material->picture->use_colour, 0);
    EXPECT_EQ(material->picture->once, 1);
    EXPECT_EQ(material->picture->interpolation, BILINEAR_INTERPOLATION);
    EXPECT_EQ(material->picture->map_type, SPHERICAL_MAP);
    EXPECT_NE(material->transform, nullptr);  // the texture's own transformations apply to the map
}

TEST_F(MapStatementsTest, Errors)
{
    struct Case {
        std::string text;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"#declare P = pigment { image_map {\ngif } }\n", 2, "string expected but } found instead.\n"},
        {"#declare P = pigment { image_map { jpeg \"a.jpg\" } }\n", 1,
         "map file spec expected but undeclared identifier 'jpeg' found instead.\n"},
        {"#declare P = pigment { image_map { map_type 1 gif \"a.gif\" } }\n", 1,
         "map file spec expected but map_type found instead.\n"},
        {"#declare P = pigment { image_map { pot \"a.gif\" } }\n", 1, "File type not supported here"},
        {"#declare N = normal { bump_map { pot \"a.gif\" } }\n", 1, "File type not supported here"},
        {"#declare T = texture { material_map { pot \"a.gif\" } }\n", 1, "File type not supported here"},
        {"#declare P = pigment { image_map { tga " + file("rgb.tga") + " map_type <1, 2, 3> } }\n", 1,
         "float factor expected but < found instead.\n"},
        {"#declare P = pigment { image_map { tga " + file("rgb.tga") + "\nfilter 0, 0.5 } }\n", 2,
         "Can't apply FILTER to a non colour-mapped image\n"},
        {"#declare P = pigment { image_map { tga " + file("pal.tga") + "\nfilter 4, 0.5 } }\n", 2,
         "FILTER colour register value out of range.\n"},
        // (int)(-2 + 0.01) is -1; -1 itself would be taken as 0
        {"#declare P = pigment { image_map { tga " + file("pal.tga") + " filter -2, 0.5 } }\n", 1,
         "FILTER colour register value out of range.\n"},
        {"#declare P = pigment { image_map { tga " + file("pal.tga") + " bump_size 1 } }\n", 1,
         "No matching } in image_map, bump_size found instead.\n"},
        {"#declare T = texture { material_map { tga " + file("pal.tga") + " } }\n", 1,
         "texture expected but } found instead.\n"},
        {"#declare T = texture { material_map { tga " + file("pal.tga") + " use_index texture { } } }\n", 1,
         "texture expected but use_index found instead.\n"},
    };
    for (const Case& c : cases) {
        const Parse_Result result = read_statements(c.text);
        EXPECT_EQ(result.status, 1) << c.text;
        EXPECT_EQ(result.err, error_header(c.line) + c.message) << c.text;
    }
}

}  // namespace
}  // namespace zorvex
