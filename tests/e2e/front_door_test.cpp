// The command line a new user tries first: --help, --version, a scene named plainly,
// pictures named by their extension, and failures that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

const std::string SPHERE = fixture("control/sphere.zorv");
const std::string PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

// --help and --version answer on stdout with status 0, before the banner, whatever else
// the command line holds; nothing is read or written.
TEST(Front_Door, HelpAndVersionAnswerAndDoNothingElse)
{
    Scratch_Dir dir;
    const Run_Result help = run_zorvex(dir, {"+I" + SPHERE, "--help", "+Oout.tga"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* word : {"scene.zorv", "--version", "+MTn", "+Fx", "PNG", "dump", "raw", "+BDdir",
                             "+BNi/n", "+BM", "+SRn", "+Vx", "+MP", "+X", "+@name", "+Lpath", "+?"})
        EXPECT_TRUE(contains(help.out, word)) << word;

    const Run_Result version = run_zorvex(dir, {"--version", "--help"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("zorvex ") + ZORVEX_VERSION + "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(dir.file_count(), 0u);
}

TEST(Front_Door, AnyOtherDoubleDashWordIsRefused)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(dir, {"+I" + SPHERE, "--width=8"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Unknown option --width=8 (zorvex --help lists the options)\n");
    EXPECT_EQ(dir.file_count(), 0u);
}

// A plain argument naming an existing .zorv file is the scene; the picture is then
// <scene>.png in the current directory, unless +O names one or +F chooses the format.
// With +I the default stays data.tga.
TEST(Front_Door, APlainSceneArgumentIsTheScene)
{
    struct Case {
        std::vector<std::string> args;
        std::string picture;
        std::string starts_with;  // "" for Targa: an 18-byte header, then 4 x 4 pixels
    };
    const Case cases[] = {
        {{"scenes/ball.zorv"}, "ball.png", PNG_SIGNATURE},
        {{"+FT", "scenes/ball.zorv"}, "ball.tga", ""},
        {{"scenes/ball.zorv", "+Oout.tga"}, "out.tga", ""},
        {{"+Iscenes/ball.zorv"}, "data.tga", ""},
        {{"scenes/ball.zorv", "+Iscenes/ball.zorv"}, "data.tga", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        Scratch_Dir dir;
        std::filesystem::create_directory(dir.file("scenes"));
        std::filesystem::copy_file(SPHERE, dir.file("scenes/ball.zorv"));
        std::vector<std::string> args = {"+W4", "+H4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Run_Result result = run_zorvex(dir, args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(dir.file_count(), 2u);  // the picture beside scenes/
        const std::string picture = dir.read(c.picture);
        if (c.starts_with.empty()) {
            EXPECT_EQ(picture.size(), 18u + 4 * 4 * 3);
        } else {
            EXPECT_TRUE(picture.starts_with(c.starts_with));
        }
    }
}

// Without +F the output name's extension chooses the format; +F wins, with one warning
// line when it contradicts the extension.
TEST(Front_Door, TheOutputNamesExtensionChoosesTheFormat)
{
    struct Case {
        std::vector<std::string> args;
        std::string file;
        std::string starts_with;
        std::size_t size;  // 0: not checked
        std::string warning;
    };
    const std::string four_by_four_targa = std::string("\0\0\2", 3);
    const Case cases[] = {
        {{"+Oout.png"}, "out.png", PNG_SIGNATURE, 0, ""},
        {{"+OOUT.PNG"}, "OUT.PNG", PNG_SIGNATURE, 0, ""},
        {{"+Oout.tga"}, "out.tga", four_by_four_targa, 18 + 4 * 4 * 3, ""},
        {{"+Oout.dis"}, "out.dis", std::string("\4\0\4\0", 4), 4 + 4 * (2 + 4 * 3), ""},
        {{"+Oout.raw"}, "out.raw.g8", "", 4 * 4, ""},
        {{"+Oout.jpg"}, "out.jpg", four_by_four_targa, 18 + 4 * 4 * 3, ""},
        {{"+FP", "+Oout.png"}, "out.png", PNG_SIGNATURE, 0, ""},
        {{"+FT", "+Oout.png"},
         "out.png",
         four_by_four_targa,
         18 + 4 * 4 * 3,
         "Warning: out.png is written in the Targa format (+FT), though its name ends in .png.\n"},
        {{"+Oout.tga", "+FP"},
         "out.tga",
         PNG_SIGNATURE,
         0,
         "Warning: out.tga is written in the PNG format (+FP), though its name ends in .tga.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Scratch_Dir dir;
        std::vector<std::string> args = {"+I" + SPHERE, "+W4", "+H4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Run_Result result = run_zorvex(dir, args);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string bytes = dir.read(c.file);
        EXPECT_TRUE(bytes.starts_with(c.starts_with));
        if (c.size != 0) {
            EXPECT_EQ(bytes.size(), c.size);
        }
        EXPECT_EQ(contains(result.err, "Warning"), !c.warning.empty()) << result.err;
        if (!c.warning.empty()) {
            EXPECT_TRUE(contains(result.err, c.warning)) << result.err;
        }
    }
}

// Failures the user must hear of: each with its message and status 1, no picture.
TEST(Front_Door, FailuresFailWithTheirReason)
{
    struct Case {
        std::vector<std::string> args;
        std::string ends_with;
    };
    const Case cases[] = {
        {{"+Wabc"}, "\nInvalid option: +Wabc\n\n"},
        {{"+A0.x"}, "\nInvalid option: +A0.x\n\n"},
        {{"gone.zorv"}, "Error opening option file gone.zorv: No such file or directory\n"},
        {{"+Onowhere/out.png"}, "Error opening output file nowhere/out.png: No such file or directory\n"},
        {{"+Ipicture.zorv"},
         "Parsing...\nError in file picture.zorv line 2\nCannot open PNG file missing.png\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ends_with);
        Scratch_Dir dir;
        dir.write("picture.zorv",
                  "camera { location <0, 0, -3> look_at <0, 0, 0> }\n"
                  "sphere { <0, 0, 0>, 1 pigment { image_map { png \"missing.png\" } } }\n");
        std::vector<std::string> args = {"+I" + SPHERE, "+W4", "+H4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Run_Result result = run_zorvex(dir, args);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.ends_with(c.ends_with)) << result.err;
        EXPECT_EQ(dir.file_count(), 1u);  // the scene only
    }
}

}  // namespace
}  // namespace zorvex_e2e
