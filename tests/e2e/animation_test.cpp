// Animations: zorvex-farm --frames renders each frame as one zorvex run with +K of the
// frame's clock, keeps the frames made with the same options and scene, renders again
// the missing, cut, stale ones, continues a stopped one, and encodes a video with ffmpeg.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

// The clock of frame f of --frames 0:5 --clock 0:1, as the farm writes it.
const std::vector<std::string> Clocks = {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"};

// Takes the first list by value, so a shared constant such as Png_Options stays unchanged. The
// additions go at the end, where a repeated option such as +W63 after +W64 is meant to win.
std::vector<std::string> with(std::vector<std::string> options, const std::vector<std::string>& more)
{
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

std::string frame_name(int frame, const std::string& extension)
{
    return "ball-000" + std::to_string(frame) + extension;
}

// The moving sphere, its sphere in an include file so that both can be changed.
void write_scene(const Scratch_Dir& dir)
{
    dir.write("anim.zorv",
              "camera { location <0, 2, -6> look_at <0, 1, 0> }\n"
              "light_source { <-5, 8, -6> colour rgb <1, 1, 1> }\n"
              "plane { y, 0 pigment { checker colour rgb <0.9, 0.9, 0.9> colour rgb <0.2, 0.3, 0.4> } }\n"
              "#include \"ball.inc\"\n");
    // The sphere's x runs with the clock from -2 at 0 to 2 at 1 (-1.2 at 0.2), so a frame rendered
    // with the wrong clock differs from its reference.
    dir.write(
        "ball.inc",
        "sphere { <-2 + 4 * clock, 1, 0>, 1 pigment { colour rgb <0.8, 0.2, 0.2> } finish { phong 0.8 } }\n");
}

// Each frame as a single zorvex run makes it, under its frame name in its own directory.
std::vector<std::string> single_renders(const std::vector<std::string>& options, const std::string& extension)
{
    std::vector<std::string> frames;
    for (std::size_t f = 0; f < Clocks.size(); ++f) {
        // A fresh directory per frame keeps a reference render from meeting the output of an
        // earlier one.
        Scratch_Dir one;
        write_scene(one);
        const Run_Result run = run_zorvex(one, with(options, {"+K" + Clocks[f], "+Oone" + extension}));
        // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(run.status, 0) << run.err;
        frames.push_back(one.read("one" + extension));
    }
    return frames;
}

// Compares whole files byte for byte; the index in frames is the frame number. EXPECT_TRUE on the
// comparison keeps image bytes out of the failure message.
void expect_frames(const Scratch_Dir& dir, const std::vector<std::string>& frames,
                   const std::string& extension)
{
    for (std::size_t f = 0; f < frames.size(); ++f)
        EXPECT_TRUE(dir.read(frame_name(static_cast<int>(f), extension)) == frames[f]) << "frame " << f;
}

// Farm options go before the "--" and zorvex options after it, as in --frames 0:5 --clock 0:1
// --jobs 2 -- +Ianim.zorv. The status is left to the caller, because some tests expect a failure.
Run_Result animate(const Scratch_Dir& dir, const std::vector<std::string>& farm,
                   const std::vector<std::string>& options)
{
    return run_zorvex_farm(dir,
                           with(with({"--frames", "0:5", "--clock", "0:1"}, farm), with({"--"}, options)));
}

const std::vector<std::string> Png_Options = {"+Ianim.zorv", "+W64", "+H48", "+A0.1", "+Oball.png"};

TEST(Animation, EveryFrameIsItsSingleRenderAtAnyJobBandAndThreadCount)
{
    // The references ask for PNG with +FP while the farm runs below do not, so equal bytes also
    // show that the farm produces PNG from these options by itself.
    const std::vector<std::string> frames = single_renders(with(Png_Options, {"+FP"}), ".png");
    const std::vector<std::vector<std::string>> farms = {
        {}, {"--jobs", "2"}, {"--bands", "3", "--jobs", "1"}, {"--jobs", "1"}};
    for (const std::vector<std::string>& farm : farms) {
        // Labels a failure with the last farm option; the empty case is tested first because
        // size() - 1 would wrap round there.
        SCOPED_TRACE(farm.empty() ? "default" : farm[farm.size() - 1]);
        Scratch_Dir dir;
        write_scene(dir);
        const Run_Result run = animate(dir, farm, Png_Options);
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_TRUE(contains(run.out, "Frames 0 to 5: 6 rendered, 0 kept\n")) << run.out;
        expect_frames(dir, frames, ".png");
        EXPECT_FALSE(dir.exists("ball-0000.png.part"));
    }
}

// The steps share one directory and build on each other: a full render, a rerun that keeps the six
// frames, a repair of three damaged ones, then changes that make the whole set stale.
TEST(Animation, ARerunRendersOnlyTheMissingCutStoppedAndStaleFrames)
{
    const std::vector<std::string> options = {"+Ianim.zorv", "+W64", "+H48", "+Oball.tga"};
    const std::vector<std::string> frames = single_renders(options, ".tga");
    Scratch_Dir dir;
    write_scene(dir);
    ASSERT_EQ(animate(dir, {}, options).status, 0);

    const Run_Result again = animate(dir, {}, options);
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(contains(again.out, "Frames 0 to 5: 0 rendered, 6 kept\n")) << again.out;

    // Frame 2 deleted, frame 4 cut short, frame 1 stopped half-way (its rows under the
    // temporary name): frame 1 is continued with +C.
    std::filesystem::remove(dir.file("ball-0002.tga"));
    // resize_file would lengthen a smaller file, so this cuts the frame only because a whole one
    // is longer than 3000 bytes.
    std::filesystem::resize_file(dir.file("ball-0004.tga"), 3000);
    std::filesystem::remove(dir.file("ball-0001.tga"));
    // The first half of the reference bytes stands in for a stopped render. The finished file is
    // removed first, so that just the temporary one is left for frame 1.
    dir.write("ball-0001.tga.part", frames[1].substr(0, frames[1].size() / 2));
    const Run_Result mended = animate(dir, {}, options);
    ASSERT_EQ(mended.status, 0) << mended.err;
    // Frames 1, 2 and 4 are rendered; 0, 3 and 5 are untouched and kept.
    EXPECT_TRUE(contains(mended.out, "Frames 0 to 5: 3 rendered, 3 kept\n")) << mended.out;
    // The log tells a continued frame from one started afresh, which the finished image could not
    // show.
    EXPECT_TRUE(contains(dir.read("zorvex-farm.work/frame-1.log"), "Options in effect: +c "));
    expect_frames(dir, frames, ".tga");

    // A null file means that just the options differ; otherwise text is appended to that file.
    struct Change {
        const char* what;
        std::vector<std::string> options;
        const char* file;
        const char* text;
    };
    // The file changes add up: the included-file case runs with the background already in the
    // scene.
    const std::vector<Change> changes = {
        {"an option", with(options, {"+A0.2"}), nullptr, nullptr},
        {"the scene", options, "anim.zorv", "background { colour rgb <0, 0, 1> }\n"},
        {"an included file", options, "ball.inc",
         "sphere { <0, 3, 0>, 0.5 pigment { colour rgb <1, 1, 1> } }\n"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        if (change.file) dir.write(change.file, dir.read(change.file) + change.text);
        const Run_Result changed = animate(dir, {}, change.options);
        EXPECT_EQ(changed.status, 0) << changed.err;
        EXPECT_TRUE(contains(changed.out, "Frames 0 to 5: 6 rendered, 0 kept\n")) << changed.out;
    }
}

// The shell's && gives status 0 only if both programs run, as the video test needs ffprobe too.
bool have_ffmpeg()
{
    return std::system("ffmpeg -version >/dev/null 2>&1 && ffprobe -version >/dev/null 2>&1") == 0;
}

// The frames ffprobe counts in a video.
std::string probed_frames(const Scratch_Dir& dir, const std::string& video)
{
    // -count_frames makes ffprobe decode the stream and count. The answer goes through a file
    // because std::system returns just a status, and it keeps its newline, hence the "6\n"
    // expected below.
    const std::string command =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=nb_read_frames -of csv=p=0 " +
        dir.file(video) + " > " + dir.file("probe.txt");
    // This text cannot equal a count, so the caller's comparison fails and shows the cause.
    if (std::system(command.c_str()) != 0) return "ffprobe failed";
    return dir.read("probe.txt");
}

TEST(Animation, TheVideoHoldsEveryFrame)
{
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    for (const char* video : {"ball.mp4", "ball.gif"}) {
        SCOPED_TRACE(video);
        Scratch_Dir dir;
        write_scene(dir);
        // An odd width: H.264 gets it padded to an even one.
        const Run_Result run = animate(dir, {"--video", video, "--fps", "12"}, with(Png_Options, {"+W63"}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(contains(run.out, std::string("Video: ") + video + ", 6 frames at 12 a second\n"));
        EXPECT_EQ(probed_frames(dir, video), "6\n");
        EXPECT_FALSE(dir.exists(std::string(video) + ".part"));
    }
}

TEST(Animation, BadInputIsRefusedAndLeavesNothingUnderAFinalName)
{
    // The message is matched as a part of the error output; those ending in a newline also pin the
    // end of the line.
    struct Case {
        std::vector<std::string> farm;
        std::vector<std::string> options;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--frames", "5:3"}, Png_Options, "zorvex-farm: --frames 5:3 is an empty range"},
        {{"--frames", "3"},
         Png_Options,
         "zorvex-farm: --frames takes F0:F1, two frame numbers from 0 (here '3')\n"},
        {{"--frames", "0:x"}, Png_Options, "zorvex-farm: --frames takes F0:F1"},
        {{"--frames", "0:5", "--clock", "1"},
         Png_Options,
         "zorvex-farm: --clock takes C0:C1, two numbers (here '1')\n"},
        {{"--frames", "0:5", "--clock", "0:one"}, Png_Options, "zorvex-farm: --clock takes C0:C1"},
        {{"--frames", "0:5", "--clock", "0:inf"}, Png_Options, "zorvex-farm: --clock takes C0:C1"},
        {{"--frames", "0:5"},
         with(Png_Options, {"+K0.5"}),
         "zorvex-farm: --frames sets the clock of each frame: leave +K out of the zorvex options\n"},
        {{"--frames", "0:5"},
         {"+Ianim.zorv", "+W64", "+H48", "+Oball"},
         "zorvex-farm: the output name ball has no extension"},
        {{"--frames", "0:5"}, {"+Ianim.zorv", "+W64", "+H48"}, "zorvex-farm: --frames needs an output name"},
        {{"--frames", "0:5", "--fps", "0"},
         Png_Options,
         "zorvex-farm: --fps takes a number above 0 (here '0')\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Scratch_Dir dir;
        write_scene(dir);
        // Calls the farm directly, not through animate, because the cases bring their own --frames
        // and --clock.
        const Run_Result run = run_zorvex_farm(dir, with(c.farm, with({"--"}, c.options)));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, c.message)) << run.err;
        EXPECT_FALSE(dir.exists("ball-0000.png"));
    }
}

TEST(Animation, ASecondRunInTheSameWorkDirectoryIsRefused)
{
    Scratch_Dir dir;
    write_scene(dir);
    // O_CREAT makes the lock file but not its directory, so that has to exist first.
    std::filesystem::create_directory(dir.file("zorvex-farm.work"));
    const int lock = open(dir.file("zorvex-farm.work/frames.lock").c_str(), O_CREAT | O_WRONLY, 0644);
    // Held until the farm has returned, so its own attempt at the lock meets this one. A failed
    // open gives -1 and is caught here as well.
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const Run_Result run = animate(dir, {}, Png_Options);
    close(lock);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "zorvex-farm: another zorvex-farm is rendering frames in ")) << run.err;
    // Not even a temporary frame may exist: the refusal has to come before rendering starts.
    EXPECT_FALSE(dir.exists("ball-0000.png.part"));
}

// An encoder that fails, or none: the frames stay, no video is left, status 1.
TEST(Animation, AVideoThatCannotBeEncodedLeavesTheFramesOnly)
{
    struct Case {
        const char* encoder;
        const char* message;
    };
    // The command false exits with 1, which gives the "status 1" in the message. Neither case
    // needs a real ffmpeg, so this test has no skip.
    const std::vector<Case> cases = {
        {"false", "zorvex-farm: ffmpeg could not encode ball.mp4 (status 1, see "},
        {"/nonexistent/ffmpeg",
         "zorvex-farm: ffmpeg is not installed (Debian package ffmpeg): no video ball.mp4; "
         "the frames stay\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoder);
        Scratch_Dir dir;
        write_scene(dir);
        setenv("ZORVEX_FFMPEG", c.encoder, 1);
        const Run_Result run = animate(dir, {"--video", "ball.mp4"}, Png_Options);
        // Unset straight after the run, so that later tests do not inherit the failing encoder.
        unsetenv("ZORVEX_FFMPEG");
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.out + run.err, c.message)) << run.out << run.err;
        EXPECT_FALSE(dir.exists("ball.mp4"));
        EXPECT_FALSE(dir.exists("ball.mp4.part"));
        // Frame 5 is the last of the range, so its presence shows that rendering finished before
        // the encoding failed.
        EXPECT_TRUE(dir.exists("ball-0005.png"));
    }
}

}  // namespace
}  // namespace zorvex_e2e
