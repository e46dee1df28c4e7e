// Every scene example of the user's guides (the zorv blocks of docs/*.md) and every scene
// of the gallery renders, and shows something: no "No pigment type given", not a black
// picture. The word after zorv in a block's fence says what else it is:
//   file=NAME   a file the blocks after it read (written, not rendered; +L its directory)
//   error       a scene that shows an error message: it must stop with status 1
//   no-pigment  a scene about the warning "No pigment type given": it must give it
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

struct Example {
    std::string where;  // guide file and line of the fence
    std::string kind;   // the fence's word after zorv, "" for a plain scene
    std::string text;
};

std::string file_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Example> guide_blocks(const std::filesystem::path& guide)
{
    std::vector<Example> examples;
    std::istringstream lines(file_text(guide));
    std::string line;
    int number = 0;
    Example* open = nullptr;
    while (std::getline(lines, line)) {
        ++number;
        if (open != nullptr) {
            if (line.rfind("```", 0) == 0)
                open = nullptr;
            else
                open->text += line + "\n";
        } else if (line == "```zorv" || line.rfind("```zorv ", 0) == 0) {
            examples.push_back({guide.filename().string() + ":" + std::to_string(number),
                                line.size() > 8 ? line.substr(8) : "", ""});
            open = &examples.back();
        }
    }
    return examples;
}

// Whether any pixel of a Targa picture is not black.
bool shows_something(const std::string& targa)
{
    return targa.size() > 18 && targa.find_first_not_of('\0', 18) != std::string::npos;
}

const std::string SCENES = std::string(ZORVEX_SOURCE_DIR) + "/scenes";

Run_Result render(const Scratch_Dir& dir, const std::string& scene, const std::vector<std::string>& libraries)
{
    std::vector<std::string> args = {"+I" + scene, "+W32", "+H24", "+Oimage.tga", "-V", "+L" + SCENES};
    for (const std::string& library : libraries) args.push_back("+L" + library);
    return run_zorvex(dir, args);
}

void expect_scene_shows_something(const Run_Result& result, const Scratch_Dir& dir, const std::string& where)
{
    EXPECT_EQ(result.status, 0) << where << "\n" << result.err;
    EXPECT_FALSE(contains(result.out + result.err, "No pigment type given")) << where << "\n" << result.out;
    EXPECT_TRUE(shows_something(dir.read("image.tga"))) << where << ": the picture is black";
}

TEST(DocsExamples, EveryGuideExampleRendersAPictureThatShowsSomething)
{
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ZORVEX_SOURCE_DIR) + "/docs")) {
        if (entry.path().extension() != ".md") continue;
        Scratch_Dir dir;
        std::vector<std::string> libraries;
        for (const Example& example : guide_blocks(entry.path())) {
            if (example.kind.rfind("file=", 0) == 0) {
                const std::string name = example.kind.substr(5);
                const std::filesystem::path path = dir.file(name);
                std::filesystem::create_directories(path.parent_path());
                dir.write(name, example.text);
                libraries.push_back(path.parent_path().string());
                continue;
            }
            dir.write("example.zorv", example.text);
            std::filesystem::remove(dir.file("image.tga"));
            const Run_Result result = render(dir, "example.zorv", libraries);
            ++scenes;
            if (example.kind == "error") {
                EXPECT_EQ(result.status, 1) << example.where << ": an error example that renders";
            } else if (example.kind == "no-pigment") {
                EXPECT_EQ(result.status, 0) << example.where << "\n" << result.err;
                EXPECT_TRUE(contains(result.out, "No pigment type given")) << example.where;
            } else {
                EXPECT_EQ(example.kind, "") << example.where << ": an unknown kind of example";
                expect_scene_shows_something(result, dir, example.where);
            }
        }
    }
    EXPECT_GT(scenes, 40);
}

TEST(DocsExamples, EveryGallerySceneRendersAPictureThatShowsSomething)
{
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SCENES + "/gallery")) {
        if (entry.path().extension() != ".zorv") continue;
        Scratch_Dir dir;
        expect_scene_shows_something(render(dir, entry.path().string(), {}), dir,
                                     entry.path().filename().string());
        ++scenes;
    }
    EXPECT_GE(scenes, 10);
}

}  // namespace
}  // namespace zorvex_e2e
