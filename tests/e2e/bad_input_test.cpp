// Bad scene files run through the program: each stops with its own message and status
// 1 (or is reported and read on), and none ends with a signal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

// Feeds damaged, degenerate and extreme scenes to the whole program and checks how the run ends,
// what it prints and, where a picture is made, its bytes. A scene comes from read_fixture, goes
// into a Scratch_Dir made for that case alone and is passed to run_zorvex by its bare name;
// Run_Result brings back the signal, the exit status and both streams. The first test traces one
// pixel without an output file and searches stderr. The other two write image.tga, search stdout
// and then inspect the colour data behind the 18-byte header.
struct Bad_Input_Case {
    const char* file;                  // under tests/fixtures/bad_input
    std::vector<std::string> options;  // besides +I<file> -F +W1 +H1
    // 1 for a scene that is refused, 0 for one that is read to its end and traced, with or without
    // a warning.
    int status;
    // Matched as a substring, so text around it is ignored, but line breaks inside it count.
    std::string message;  // must appear on stderr
};

// The file of that name under tests/fixtures/bad_input, or for MANY_COMPONENTS the
// scene made by many_component_blob.
const char* const MANY_COMPONENTS = "blob_many_components.zorv";

// A blob of 10,000 overlapping components in a 100 x 100 sheet facing the camera.
std::string many_component_blob()
{
    // The header leaves the blob's brace open for the component lines; the text added at the
    // return gives the pigment and closes it.
    std::string text =
        "camera { location <0, 0, -5> look_at <0, 0, 0> }\n"
        "background { colour rgb <0.2, 0.3, 0.5> }\n"
        "light_source { <-5, 5, -5> colour rgb <1, 1, 1> }\n"
        "blob { threshold 0.6\n";
    // The longest line, "component 1, 0.08, <-2.50, -2.50, 0.06>" and its newline, takes 40
    // characters, so snprintf cuts nothing off; a cut line would break the scene's syntax.
    char line[80];
    for (int i = 0; i < 100; i++) {
        for (int j = 0; j < 100; j++) {
            // For i = 3 and j = 5 the centre is x = -2.5 + 0.15 = -2.35, y = -2.5 + 0.25 = -2.25
            // and z = 0.01 x (15 % 7) = 0.01. In x and y the centres run from -2.50 to 2.45; the
            // modulo keeps z between 0 and 0.06, so the sheet is slightly uneven.
            std::snprintf(line, sizeof line, "component 1, 0.08, <%.2f, %.2f, %.2f>\n", -2.5 + 0.05 * i,
                          -2.5 + 0.05 * j, 0.01 * ((i * j) % 7));
            text += line;
        }
    }
    return text + "pigment { colour rgb <1, 1, 1> } }\n";
}

// Returns the scene as raw bytes. A file that cannot be opened gives an empty string and no
// failure of its own, so a wrong name shows up only in the checks on the run.
std::string read_fixture(const std::string& name)
{
    // Compares characters, not pointers, since name is a std::string; the generated scene is
    // returned before a file is looked for.
    if (name == MANY_COMPONENTS) return many_component_blob();
    // Binary mode and the copy through rdbuf pass on NUL bytes and a missing final newline
    // unchanged, which cases such as nul_byte.zorv depend on.
    std::ifstream in(fixture("bad_input/" + name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(BadInput, EveryFileStopsWithItsMessage)
{
    const std::vector<Bad_Input_Case> cases = {
        {"open_comment.zorv", {}, 1, "Error in open_comment.zorv line 3\nNo */ closing comment found\n\n"},
        {"open_string.zorv", {}, 1, "Error in open_string.zorv line 2\nNo end quote for string\n\n"},
        {"no_final_newline.zorv", {}, 1, "Error in no_final_newline.zorv line 2\nUnexpected end of file\n\n"},
        {"long_token.zorv", {}, 1, "Error in long_token.zorv line 2\nString too long\n\n"},
        {"nul_byte.zorv",
         {},
         1,
         "\nError in file nul_byte.zorv line 1\n"
         "object or directive expected but undeclared identifier 'sph' found instead.\n"},
        {"binary_garbage.bin", {}, 1, "Illegal character in input file, value is "},
        {"illegal_character.zorv",
         {},
         0,
         "Error in illegal_character.zorv line 1\nIllegal character in input file, value is c8\n"},
        {"include_self.zorv",
         {},
         1,
         "Error in include_self.zorv line 2\nToo many nested include files\n\n\n"},
        {"include_missing.zorv", {}, 1, "Cannot open include file: missing.inc\n"},
        // A device never ends and a directory reads as nothing: neither is read.
        {"include_device.zorv", {}, 1, "/dev/zero is not a regular file\n"},
        {"include_directory.zorv", {}, 1, ". is not a regular file\n"},
        {"image_map_device.zorv", {}, 1, "/dev/zero is not a regular file\n"},
        {"include_no_name.zorv",
         {},
         1,
         "Error in include_no_name.zorv line 2\nExpecting a string after INCLUDE\n\n\n"},
        {"many_symbols.zorv", {}, 0, "Parsing..."},
        {"many_symbols.zorv", {"+MS12"}, 1, "\nToo many symbols. Use +ms### option to raise Max_Symbols\n"},
        {"many_symbols.zorv",
         {"+MS2000000000"},
         1,
         "\nError in file many_symbols.zorv line 1\nOut of memory.  Cannot allocate symbol table.\n"},
        {"undeclared.zorv",
         {},
         1,
         "\nError in file undeclared.zorv line 2\n"
         "object or directive expected but undeclared identifier 'ball' found instead.\n"},
        {"missing_brace.zorv",
         {},
         1,
         "\nError in file missing_brace.zorv line 1\nMissing { after sphere,  < found instead.\n"},
        {"unclosed_brace.zorv",
         {},
         1,
         "\nError in file unclosed_brace.zorv line 2\nNo matching } in sphere, End of File found instead.\n"},
        {"deep_parens.zorv", {}, 1, "\nError in file deep_parens.zorv line 1\nExpression nested too deeply"},
        {"deep_braces.zorv", {}, 1, "\nError in file deep_braces.zorv line 1\nToo many nested braces"},
        {"image_map.zorv",
         {},
         1,
         "\nError in file image_map.zorv line 1\nstring expected but } found instead.\n"},
        {"image_map_unknown_kind.zorv",
         {},
         1,
         "\nError in file image_map_unknown_kind.zorv line 1\n"
         "map file spec expected but undeclared identifier 'jpeg' found instead.\n"},
        // map_type is an item after the picture file, not before it
        {"image_map_bad_map_type.zorv",
         {},
         1,
         "\nError in file image_map_bad_map_type.zorv line 2\nmap file spec expected but map_type found "
         "instead.\n"},
        {"bump_map_pot.zorv",
         {},
         1,
         "\nError in file bump_map_pot.zorv line 1\nFile type not supported here"},
        {"colour_map_too_long.zorv",
         {},
         1,
         "\nError in file colour_map_too_long.zorv line 42\nColour_Map too long"},
        {"too_many_colors.zorv", {}, 1, "\nError in file too_many_colors.zorv line 43\nToo many colors"},
        {"empty_colour_map.zorv",
         {},
         1,
         "\nError in file empty_colour_map.zorv line 1\nMust have at least one color in colour map"},
        {"pigment_unknown_word.zorv",
         {},
         1,
         "\nError in file pigment_unknown_word.zorv line 2\n"
         "No matching } in pigment, undeclared identifier 'wobble' found instead.\n"},
        {"normal_unknown_word.zorv",
         {},
         1,
         "\nError in file normal_unknown_word.zorv line 2\nNo matching } in normal, ambient found "
         "instead.\n"},
        {"finish_unknown_word.zorv",
         {},
         1,
         "\nError in file finish_unknown_word.zorv line 2\nNo matching } in finish, bozo found instead.\n"},
        {"normal_without_type.zorv",
         {},
         1,
         "\nError in file normal_without_type.zorv line 2\nnormal body expected but frequency found "
         "instead.\n"},
        {"texture_without_pigment.zorv",
         {},
         1,
         "\nError in file texture_without_pigment.zorv line 2\npigment identifier expected but } found "
         "instead.\n"},
        {"tiles_without_tile2.zorv",
         {},
         1,
         "\nError in file tiles_without_tile2.zorv line 2\ntile2 expected but } found instead.\n"},
        {"default_tiles.zorv",
         {},
         1,
         "\nError in file default_tiles.zorv line 2\nDefault texture cannot be material map or tiles"},
        {"default_layered.zorv",
         {},
         1,
         "\nError in file default_layered.zorv line 2\nDefault texture cannot be layered"},
        // CSG nested as deep as the braces allow is parsed, dissolved or bounded, and traced.
        {"deep_union.zorv", {"+MB"}, 0, "Parsing..."},
        {"deep_union.zorv", {"-MB"}, 0, "Parsing..."},
        {"deep_difference.zorv", {}, 0, "Parsing..."},
        {"triangle_missing_vertex.zorv",
         {},
         1,
         "\nError in file triangle_missing_vertex.zorv line 1\nvector factor expected but } found "
         "instead.\n"},
        {"quadric_missing_constant.zorv",
         {},
         1,
         "\nError in file quadric_missing_constant.zorv line 1\nfloat factor expected but } found "
         "instead.\n"},
        {"cylinder_equal_points.zorv",
         {},
         1,
         "\nError in file cylinder_equal_points.zorv line 2\nDegenerate cylinder, base point = apex point\n"},
        {"cone_equal_points.zorv",
         {},
         1,
         "\nError in file cone_equal_points.zorv line 2\nDegenerate cone/cylinder\n"},
        // Shapes that describe nothing visible are kept with a warning and the image is made.
        {"cylinder_zero_radius.zorv",
         {},
         0,
         "\nWarning in file cylinder_zero_radius.zorv line 2\nDegenerate cone/cylinder\n"},
        {"cone_zero_radii.zorv",
         {},
         0,
         "\nWarning in file cone_zero_radii.zorv line 2\nDegenerate cone/cylinder\n"},
        {"disc_zero_normal.zorv",
         {},
         0,
         "\nWarning in file disc_zero_normal.zorv line 2\nDegenerate disc, normal has zero length\n"},
        {"disc_zero_radius.zorv",
         {},
         0,
         "\nWarning in file disc_zero_radius.zorv line 2\nDegenerate disc, radius = 0\n"},
        {"box_equal_corners.zorv",
         {},
         0,
         "\nWarning in file box_equal_corners.zorv line 2\nDegenerate box, both corners are the same "
         "point\n"},
        // Height fields find their pictures through the library path.
        {"hf_missing_picture.zorv",
         {"+L" + fixture("bad_input")},
         1,
         "Cannot open Targa file hf_missing.tga\n"},
        {"hf_empty_picture.zorv",
         {"+L" + fixture("bad_input")},
         1,
         "Error reading header of Targa image: hf_empty.tga\n"},
        {"hf_corrupt_picture.zorv",
         {"+L" + fixture("bad_input")},
         1,
         "Premature EOF in image file: hf_truncated.tga\n"},
        {"hf_one_pixel.zorv", {"+L" + fixture("bad_input")}, 0, "Parsing..."},
        {"hf_pot_one_pixel.zorv",
         {"+L" + fixture("bad_input")},
         1,
         "\nError in file hf_pot_one_pixel.zorv line 2\nPicture too small for height field"},
        {"hf_dump_picture.zorv",
         {"+L" + fixture("bad_input")},
         1,
         "\nError in file hf_dump_picture.zorv line 1\nFile type not supported here"},
        {"hf_water_level.zorv",
         {"+L" + fixture("bad_input")},
         1,
         "\nError in file hf_water_level.zorv line 2\nWater level out of range"},
        {"hf_no_picture_kind.zorv",
         {},
         1,
         "\nError in file hf_no_picture_kind.zorv line 1\nmap file spec expected but string found "
         "instead.\n"},
        {"camera_inside_spheres.zorv", {}, 1, "Preprocessing...\nPriority queue overflow"},
        {"patch_few_points.zorv",
         {},
         1,
         "\nError in file patch_few_points.zorv line 4\nvector factor expected but } found instead.\n"},
        // Refused before it becomes an int: a type 1 patch would keep 4^steps pieces.
        {"patch_huge_steps.zorv",
         {},
         1,
         "\nError in file patch_huge_steps.zorv line 2\nu_steps must be at most 10"},
        {"poly_order_1.zorv",
         {},
         1,
         "\nError in file poly_order_1.zorv line 1\nOrder of poly is out of range"},
        {"poly_order_16.zorv",
         {},
         1,
         "\nError in file poly_order_16.zorv line 1\nOrder of poly is out of range"},
        {"poly_order_negative.zorv",
         {},
         1,
         "\nError in file poly_order_negative.zorv line 1\nOrder of poly is out of range"},
        {"poly_too_few.zorv",
         {},
         1,
         "\nError in file poly_too_few.zorv line 1\nfloat factor expected but > found instead.\n"},
        {"poly_too_many.zorv",
         {},
         1,
         "\nError in file poly_too_many.zorv line 1\n> expected but , found instead.\n"},
        {"blob_no_components.zorv",
         {},
         1,
         "\nError in file blob_no_components.zorv line 4\nNeed at least one component in a blob."},
        // Any threshold is accepted; so are as many components as memory holds.
        {"blob_threshold_zero.zorv", {}, 0, "Parsing..."},
        {"blob_threshold_negative.zorv", {}, 0, "Parsing..."},
        {MANY_COMPONENTS, {}, 0, "Parsing..."},
        // The radius 1e300, the radius 1e-100 and the strength 1e300 at radius 1e-5.
        {"blob_huge_values.zorv",
         {},
         0,
         "Parsing...Degenerate blob element\nDegenerate blob element\nDegenerate blob element\n"},
    };
    for (const Bad_Input_Case& c : cases) {
        SCOPED_TRACE(c.file);
        Scratch_Dir dir;
        dir.write(c.file, read_fixture(c.file));
        std::vector<std::string> args = {std::string("+I") + c.file, "-F", "+W1", "+H1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Run_Result result = run_zorvex(dir, args);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// A FIFO named as the scene, an include file or a picture is refused at once instead of
// waiting for a writer for ever.
TEST(BadInput, FifosAreRefusedNotWaitedFor)
{
    struct Case {
        const char* scene;  // the scene's text, or "" for the FIFO itself as the scene
        const char* message;
    };
    const Case cases[] = {
        {"", "pipe is not a regular file\n"},
        {"sphere { <0, 0, 0>, 1 }\ninclude \"pipe\"\n", "pipe is not a regular file\n"},
        {"sphere { <0, 0, 0>, 1 pigment { image_map { gif \"pipe\" } } }\n", "pipe is not a regular file\n"},
        {"height_field { tga \"pipe\" }\n", "pipe is not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Scratch_Dir dir;
        ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
        dir.write("scene.zorv", c.scene);
        const std::string input = *c.scene == '\0' ? "+Ipipe" : "+Iscene.zorv";
        const Run_Result result = run_zorvex(dir, {input, "-F", "+W1", "+H1"});
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 1) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// Degenerate shapes are read on and rendered: never hit (the image is the black
// background) or, for a smooth triangle without usable normals, lit by its face normal.
// Patches of a type or flatness the language no longer means are rendered as well.
TEST(BadInput, DegenerateShapesRenderWithoutNaN)
{
    // The size is tied to the report text expected below: 80 x 60 = 4800 camera rays is the count
    // in the Quadric and Quartic lines. Changing it means changing those strings too.
    constexpr int WIDTH = 80;
    constexpr int HEIGHT = 60;
    struct Case {
        const char* file;
        std::string out;  // must appear on stdout
        // Bytes in the order the picture stores them, blue first. For the colour (0.9, 0.5, 0.3),
        // 255 x 0.3 = 76.5 gives 76, 255 x 0.5 = 127.5 gives 127 and 255 x 0.9 = 229.5 gives 229.
        int centre_blue, centre_green, centre_red;
        // True where the shape is never hit; then the colour bytes of the whole picture have to be
        // zero, not just those at the centre.
        bool all_background;
    };
    // The Quadric and Quartic rows expect 4800 tests and no hit, which shows that the rays did
    // reach the shape's test and were turned away there. The doubled backslash stands for a single
    // one in the output.
    const std::vector<Case> cases = {
        {"triangle_equal_vertices.zorv", "Degenerate triangle on line 1.  Please remove.\n", 0, 0, 0, true},
        {"quadric_all_zero.zorv", "  Quadric            4800           0        0.00", 0, 0, 0, true},
        {"poly_all_zero.zorv", "  Quartic\\Poly       4800           0        0.00", 0, 0, 0, true},
        // Pigment (0.9, 0.5, 0.3) x cos 0, stored as floor(255 x value).
        {"smooth_triangle_zero_normals.zorv", "Degenerate triangle on line 4.  Please remove.\n", 76, 127,
         229, false},
        // A flat patch across the view, lit head on like the smooth triangle.
        {"patch_type_2.zorv",
         "\nWarning in file patch_type_2.zorv line 3\nPatch type no longer supported. Using type 1.", 76, 127,
         229, false},
        {"patch_negative_flatness.zorv", "  Bezier Patch", 76, 127, 229, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Scratch_Dir dir;
        dir.write(c.file, read_fixture(c.file));
        const Run_Result result = run_zorvex(dir, {std::string("+I") + c.file, "+W" + std::to_string(WIDTH),
                                                   "+H" + std::to_string(HEIGHT), "+Oimage.tga"});
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        const std::string image = dir.read("image.tga");
        // 18 + 80 x 60 x 3 = 14418 bytes. ASSERT ends the test on a wrong size, because the
        // indexing below could otherwise read outside the string.
        ASSERT_EQ(image.size(), 18u + WIDTH * HEIGHT * 3);
        // The column and row whose camera ray runs straight along +z.
        const std::size_t centre = 18 + ((HEIGHT / 2 - 1) * WIDTH + WIDTH / 2) * 3;
        // The offset is 18 + (29 x 80 + 40) x 3 = 7098. The cast is needed because plain char may
        // be signed: the red byte 229 would then read as -27.
        EXPECT_EQ(static_cast<unsigned char>(image[centre]), c.centre_blue);
        EXPECT_EQ(static_cast<unsigned char>(image[centre + 1]), c.centre_green);
        EXPECT_EQ(static_cast<unsigned char>(image[centre + 2]), c.centre_red);
        if (c.all_background) {
            // The search starts behind the header, whose bytes are not all zero; npos means that
            // no colour byte differs from zero.
            EXPECT_EQ(image.find_first_not_of('\0', 18), std::string::npos);
        }
    }
}

// Blobs and polys whose values are odd are rendered without a NaN pixel. A NaN colour
// is stored as black, and every pixel here is lit at least by ambient light or is the
// background.
TEST(BadInput, OddBlobsAndPolysRenderWithoutNaN)
{
    // 40 x 30 gives 1200 pixels, which are examined one by one, and a file of 18 + 3600 = 3618
    // bytes.
    constexpr int WIDTH = 40;
    constexpr int HEIGHT = 30;
    struct Case {
        const char* file;
        const char* line;  // the shape's line in the report
    };
    // These blobs also stand in the first test, where a single pixel is traced and only the ending
    // and the messages count; here the whole picture is looked at.
    const Case cases[] = {
        {"blob_threshold_zero.zorv", "  Blob   "}, {"blob_threshold_negative.zorv", "  Blob   "},
        {"blob_huge_values.zorv", "  Blob   "},    {MANY_COMPONENTS, "  Blob   "},
        {"poly_huge.zorv", "  Quartic\\Poly "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Scratch_Dir dir;
        dir.write(c.file, read_fixture(c.file));
        const Run_Result result = run_zorvex(dir, {std::string("+I") + c.file, "+W" + std::to_string(WIDTH),
                                                   "+H" + std::to_string(HEIGHT), "+Oimage.tga"});
        EXPECT_EQ(result.signal, 0);
        // ASSERT, because a failed run leaves no complete picture to examine; the remaining cases
        // are then skipped.
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
        const std::string image = dir.read("image.tga");
        ASSERT_EQ(image.size(), 18u + WIDTH * HEIGHT * 3);
        // Steps by whole pixels. compare returns 0 for equal bytes, so only a pixel with all three
        // channels zero fails, and a single zero channel is allowed. The number reported counts
        // pixels in file order: i = 48 is pixel (48 - 18) / 3 = 10.
        for (std::size_t i = 18; i < image.size(); i += 3)
            EXPECT_NE(image.compare(i, 3, std::string(3, '\0')), 0) << "black pixel " << (i - 18) / 3;
    }
}

}  // namespace
}  // namespace zorvex_e2e
