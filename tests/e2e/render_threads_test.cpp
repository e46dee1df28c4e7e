// Renders on several threads: the same bytes and the same report for every thread count,
// fatal errors on a tracing thread, stops by signal, and continued renders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/png_file.h"
#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

long count_after(const std::string& report, const char* label)
{
    const std::size_t at = report.find(label);
    long count = -1;
    if (at != std::string::npos)
        std::sscanf(report.c_str() + at + std::string(label).size(), " : %ld", &count);
    return count;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct Render {
    Run_Result result;
    std::string image;
};

Render render_scene(const std::string& scene, const std::vector<std::string>& options)
{
    Scratch_Dir dir;
    std::vector<std::string> args = {"+I" + fixture(scene), "+Oout.tga"};
    args.insert(args.end(), options.begin(), options.end());
    Render render{run_zorvex(dir, args), dir.read("out.tga")};
    return render;
}

TEST(Render_Threads, EveryThreadCountWritesTheSameBytesAndTheSameReport)
{
    struct Case {
        const char* scene;
        std::vector<std::string> options;
        std::size_t rows;
    };
    const std::vector<Case> cases = {
        {"threads/plain.zorv", {"+W48", "+H36"}, 36},
        {"threads/plain.zorv", {"+W48", "+H36", "+A0.1", "+SC5", "+SR3"}, 34},
        {"threads/crand.zorv", {"+W48", "+H36"}, 36},
        {"threads/crand.zorv", {"+W48", "+H36", "+A0.05", "+R2"}, 36},
        {"threads/area_light.zorv", {"+W48", "+H36", "+A0.1"}, 36},
        {"threads/glass.zorv", {"+W48", "+H36", "+A0.1", "+J0.5"}, 36},
        {"threads/csg_hierarchy.zorv", {"+W48", "+H36", "+A0.1", "+MB"}, 36},
        // Taller than the rows in flight at every count: their slots are reused.
        {"threads/crand.zorv", {"+W48", "+H160"}, 160},
        {"threads/area_light.zorv", {"+W48", "+H160", "+A0.1"}, 160},
        // Fewer rows than threads: only as many threads as rows are started.
        {"threads/area_light.zorv", {"+W48", "+H2", "+A0.1"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene + (" " + c.options.back()));
        std::vector<std::string> options = c.options;
        options.push_back("+MT1");
        const Render one = render_scene(c.scene, options);
        ASSERT_EQ(one.result.status, 0) << one.result.err;
        ASSERT_EQ(one.image.size(), 18 + c.rows * 48 * 3);
        const bool antialiased = contains(one.result.out, "+a0.");
        EXPECT_EQ(count_after(one.result.out, " # Pixels Supersampled") > 0, antialiased) << one.result.out;
        for (const char* threads : {"+MT2", "+MT3", "+MT8"}) {
            SCOPED_TRACE(threads);
            options.back() = threads;
            const Render many = render_scene(c.scene, options);
            ASSERT_EQ(many.result.status, 0) << many.result.err;
            EXPECT_TRUE(many.image == one.image);
            EXPECT_EQ(report_of(many.result.out), report_of(one.result.out));
        }
    }
}

// Every camera ray overflows the hierarchy's queue, on all eight threads at once: the
// message comes once, the run ends with status 1 and the file holds whole rows only.
TEST(Render_Threads, AFatalErrorOnATracingThreadIsReportedOnce)
{
    Scratch_Dir dir;
    const Run_Result result = run_zorvex(
        dir, {"+I" + fixture("bad_input/camera_inside_spheres.zorv"), "+W16", "+H16", "+MT8", "+Oout.tga"});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(occurrences(result.err, "Priority queue overflow"), 1u) << result.err;
    EXPECT_FALSE(contains(result.out, "statistics")) << result.out;
    const std::string image = dir.read("out.tga");
    ASSERT_GE(image.size(), 18u);
    EXPECT_EQ((image.size() - 18) % (16 * 3), 0u);
}

// Starts zorvex in dir without waiting, stdout and stderr into out.txt and err.txt there.
pid_t start_zorvex(const Scratch_Dir& dir, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    std::freopen("/dev/null", "r", stdin);
    std::freopen("out.txt", "w", stdout);
    std::freopen("err.txt", "w", stderr);
    unsetenv("ZORVEXOPT");
    std::vector<char*> argv{const_cast<char*>(ZORVEX_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(ZORVEX_BINARY, argv.data());
    _exit(127);
}

// The exit status, or -1 when the process did not exit by itself within the limit.
int wait_for_exit(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

long file_size(const std::string& name)
{
    struct stat status {};
    return stat(name.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

// Waits until the file holds more than `bytes` (at most `limit`).
bool wait_for_size(const std::string& name, long bytes, std::chrono::seconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (file_size(name) <= bytes) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

constexpr int BIG = 600;  // pixels of a render that lasts well over a second
constexpr long BIG_ROW = BIG * 3;
constexpr long SMALL_ROW = 240 * 3;  // a row of the continued renders, 240 x 240

// SIGINT and SIGTERM while rendering stop every thread as the +X key does: status 2,
// the partial report, whole rows in the file.
TEST(Render_Threads, ASignalStopsTheRenderLikeTheKey)
{
    for (int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        Scratch_Dir dir;
        const pid_t pid = start_zorvex(dir, {"+I" + fixture("threads/area_light.zorv"), "+W600", "+H600",
                                             "+A0.0", "+MT8", "+Ostopped.tga"});
        ASSERT_TRUE(wait_for_size(dir.file("stopped.tga"), 18 + BIG_ROW));
        kill(pid, signal_number);
        EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(5)), 2);
        const long size = file_size(dir.file("stopped.tga"));
        EXPECT_EQ((size - 18) % BIG_ROW, 0);
        EXPECT_LT(size, 18 + BIG * BIG_ROW);
        EXPECT_TRUE(contains(dir.read("out.txt"), "Partial Image Rendered")) << dir.read("out.txt");
    }
}

// While the scene is read (here: a file of declarations included 2^9 times through
// nested includes, seconds of parsing), a signal ends the run at once with status 2 and
// no report.
TEST(Render_Threads, ASignalWhileParsingEndsTheRunAtOnce)
{
    Scratch_Dir dir;
    std::string declarations;
    for (int i = 0; i < 20000; ++i) declarations += "#declare R = 1\n";
    dir.write("level0.inc", declarations);
    for (int level = 1; level < 10; ++level) {
        const std::string lower = "include \"level" + std::to_string(level - 1) + ".inc\"\n";
        dir.write("level" + std::to_string(level) + ".inc", lower + lower);
    }
    dir.write("scene.zorv", "sphere { <0, 0, 5>, 1 }\ninclude \"level9.inc\"\n");
    const pid_t pid = start_zorvex(dir, {"+Iscene.zorv", "+Oout.tga"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(5)), 2);
    EXPECT_TRUE(contains(dir.read("err.txt"), "Parsing...")) << dir.read("err.txt");
    EXPECT_FALSE(contains(dir.read("out.txt"), "statistics"));
}

// A render stopped after some rows (by SIGINT, as by the key, or killed outright) and
// continued with another thread count gives the uninterrupted render's bytes, with and
// without antialiasing, in the formats that store bytes as they are (PNG: see below); the
// resume record is gone once the image is complete.
TEST(Render_Threads, AContinuedRenderEqualsTheUninterruptedOne)
{
    // The output files of a format, and the bytes of the first one's header and rows.
    struct Output {
        std::string name;
        std::vector<std::string> files;
        long header, row;
    };
    const Output targa{"out.tga", {"out.tga"}, 18, SMALL_ROW};
    const Output dump{"out.dis", {"out.dis"}, 4, 2 + SMALL_ROW};
    const Output raw{"out", {"out.r8", "out.g8", "out.b8"}, 0, 240};
    struct Case {
        const char* what;
        std::vector<std::string> options;
        int signal_number;
        const Output& output;
    };
    const Case cases[] = {
        {"antialiased, stopped", {"+A0.05"}, SIGINT, targa},
        {"antialiased, killed", {"+A0.05"}, SIGKILL, targa},
        {"antialiased from column 100, killed", {"+A0.05", "+SC100"}, SIGKILL, targa},
        {"plain, killed", {}, SIGKILL, targa},
        {"antialiased dump, killed", {"+A0.05", "+FD"}, SIGKILL, dump},
        {"antialiased raw files, killed", {"+A0.05", "+FR"}, SIGKILL, raw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Output& out = c.output;
        std::vector<std::string> options = {"+I" + fixture("threads/glass.zorv"), "+W240", "+H240",
                                            "+O" + out.name};
        options.insert(options.end(), c.options.begin(), c.options.end());
        Scratch_Dir whole_dir;
        std::vector<std::string> whole = options;
        whole.push_back("+MT3");
        ASSERT_EQ(wait_for_exit(start_zorvex(whole_dir, whole), std::chrono::seconds(60)), 0);
        std::vector<std::string> complete;
        for (const std::string& file : out.files) complete.push_back(whole_dir.read(file));
        ASSERT_EQ(static_cast<long>(complete[0].size()), out.header + 240 * out.row);

        Scratch_Dir dir;
        std::vector<std::string> first = options;
        first.push_back("+MT2");
        const pid_t pid = start_zorvex(dir, first);
        ASSERT_TRUE(wait_for_size(dir.file(out.files[0]), out.header + 10 * out.row));
        kill(pid, c.signal_number);
        wait_for_exit(pid, std::chrono::seconds(5));
        EXPECT_LT(file_size(dir.file(out.files[0])), out.header + 240 * out.row);

        std::vector<std::string> rest = options;
        rest.insert(rest.end(), {"+MT5", "+C"});
        ASSERT_EQ(wait_for_exit(start_zorvex(dir, rest), std::chrono::seconds(60)), 0) << dir.read("err.txt");
        EXPECT_FALSE(contains(dir.read("err.txt"), "Warning")) << dir.read("err.txt");
        for (std::size_t i = 0; i < out.files.size(); ++i)
            EXPECT_TRUE(dir.read(out.files[i]) == complete[i]) << out.files[i];
        EXPECT_FALSE(dir.exists(out.name + ".resume"));
    }
}

// Without its resume record an antialiased render continues as before the record: one
// warning, the last row of the file traced again as the upper neighbour only, and the
// rows already in the file kept.
TEST(Render_Threads, AContinueWithoutTheRecordWarnsAndGoesOn)
{
    Scratch_Dir dir;
    const std::vector<std::string> options = {
        "+I" + fixture("threads/glass.zorv"), "+W240", "+H240", "+A0.05", "+Oout.tga", "+MT4"};
    const pid_t pid = start_zorvex(dir, options);
    ASSERT_TRUE(wait_for_size(dir.file("out.tga"), 18 + 10 * SMALL_ROW));
    kill(pid, SIGKILL);
    wait_for_exit(pid, std::chrono::seconds(5));
    const std::string partial = dir.read("out.tga");
    const std::size_t whole_rows = 18 + (partial.size() - 18) / SMALL_ROW * SMALL_ROW;
    ASSERT_TRUE(dir.exists("out.tga.resume"));
    std::remove(dir.file("out.tga.resume").c_str());

    std::vector<std::string> rest = options;
    rest.push_back("+C");
    ASSERT_EQ(wait_for_exit(start_zorvex(dir, rest), std::chrono::seconds(60)), 0);
    EXPECT_EQ(occurrences(dir.read("err.txt"),
                          "Warning: no matching resume record out.tga.resume; the file's last "
                          "row is traced again as the upper neighbour of the first new row.\n"),
              1u)
        << dir.read("err.txt");
    const std::string continued = dir.read("out.tga");
    ASSERT_EQ(continued.size(), 18u + 240 * SMALL_ROW);
    EXPECT_TRUE(continued.compare(0, whole_rows, partial, 0, whole_rows) == 0);
}

// A resume record spoilt in any way is never used: a bit flipped in its colours, or (with
// a CRC that fits) a colour of 1e308, NaN or -inf, a flag of 2, a row beyond the image.
// The continue warns once, as without a record, and completes the image.
TEST(Render_Threads, ASpoiltResumeRecordIsTreatedAsMissing)
{
    struct Case {
        const char* what;
        double colour;    // the first entry's red, or 0 to leave it
        int flag;         // the first entry's flag, or -1 to leave it
        const char* row;  // the row number's text, or "" to leave it
        bool keep_check;  // false: the CRC no longer fits
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a bit flipped", 0.0, -1, "", false},  {"a colour of 1e308", 1e308, -1, "", true},
        {"a colour of NaN", nan, -1, "", true}, {"a colour of -inf", -HUGE_VAL, -1, "", true},
        {"a flag of 2", 0.0, 2, "", true},      {"a row beyond the image", 0.0, -1, "240", true},
    };
    const std::vector<std::string> options = {
        "+I" + fixture("threads/glass.zorv"), "+W240", "+H240", "+A0.05", "+Oout.tga", "+MT4"};
    Scratch_Dir first_dir;
    const pid_t pid = start_zorvex(first_dir, options);
    ASSERT_TRUE(wait_for_size(first_dir.file("out.tga"), 18 + 10 * SMALL_ROW));
    kill(pid, SIGINT);
    wait_for_exit(pid, std::chrono::seconds(5));
    const std::string partial = first_dir.read("out.tga");
    const std::string record = first_dir.read("out.tga.resume");
    const std::size_t header_end = record.find('\n', record.find('\n') + 1) + 1;
    const std::size_t entries = (record.size() - header_end - 4) / 33;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string spoilt = record;
        if (!c.keep_check) spoilt[header_end + 5] ^= 0x10;
        if (c.colour != 0.0) std::memcpy(spoilt.data() + header_end, &c.colour, sizeof c.colour);
        if (c.flag >= 0) spoilt[header_end + entries * 32] = static_cast<char>(c.flag);
        if (*c.row != '\0') {
            // The row number is the header line's tenth field.
            std::size_t at = record.find('\n') + 1;
            for (int field = 0; field < 9; ++field) at = spoilt.find(' ', at) + 1;
            const std::size_t end = spoilt.find(' ', at);
            spoilt.replace(at, end - at, c.row);
        }
        if (c.keep_check) {
            const std::size_t body = spoilt.size() - 4;
            const auto check = static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0),
                                                                reinterpret_cast<const Bytef*>(spoilt.data()),
                                                                static_cast<uInt>(body)));
            std::memcpy(spoilt.data() + body, &check, 4);
        }
        Scratch_Dir dir;
        dir.write("out.tga", partial);
        dir.write("out.tga.resume", spoilt);
        std::vector<std::string> rest = options;
        rest.push_back("+C");
        ASSERT_EQ(wait_for_exit(start_zorvex(dir, rest), std::chrono::seconds(60)), 0) << dir.read("err.txt");
        EXPECT_EQ(occurrences(dir.read("err.txt"), "Warning: no matching resume record out.tga.resume"), 1u)
            << dir.read("err.txt");
        EXPECT_EQ(dir.read("out.tga").size(), 18u + 240 * SMALL_ROW);
    }
}

// The mandel pattern at 2^31 - 1 steps a pixel stops soon after SIGINT (its loop looks at
// the stop request), with status 2.
TEST(Render_Threads, TheMandelPatternStopsOnASignal)
{
    Scratch_Dir dir;
    dir.write("mandel.zorv",
              "camera { location <0, 0, -3> look_at <0, 0, 0> }\n"
              "plane { z, 0 pigment { mandel 2147483647 scale 0.5 } finish { ambient 1 } }\n");
    const pid_t pid = start_zorvex(dir, {"+Imandel.zorv", "+W8", "+H8", "+MT2", "+Oout.tga"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGINT);
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(5)), 2) << dir.read("err.txt");
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(500));
}

// An antialiased PNG render killed after its first flush, continued and stopped by SIGINT
// while its new file is written beside the old one, then continued again, ends with the
// pixels of the uninterrupted render; the file holds every final row at each step.
TEST(Render_Threads, AStoppedPngRenderContinuesToTheUninterruptedPixels)
{
    const std::vector<std::string> options = {
        "+I" + fixture("threads/area_light.zorv"), "+W480", "+H480", "+A0.0", "+FP", "+Oout.png"};
    Scratch_Dir whole_dir;
    std::vector<std::string> whole = options;
    whole.push_back("+MT4");
    ASSERT_EQ(wait_for_exit(start_zorvex(whole_dir, whole), std::chrono::seconds(120)), 0);
    const Png_Picture complete = decode_png(whole_dir.read("out.png"));
    ASSERT_TRUE(complete.decoded);

    Scratch_Dir dir;
    std::vector<std::string> first = options;
    first.push_back("+MT2");
    pid_t pid = start_zorvex(dir, first);
    ASSERT_TRUE(wait_for_size(dir.file("out.png"), 2000));
    kill(pid, SIGKILL);
    wait_for_exit(pid, std::chrono::seconds(5));
    const long killed = file_size(dir.file("out.png"));

    std::vector<std::string> again = options;
    again.insert(again.end(), {"+MT2", "+C"});
    pid = start_zorvex(dir, again);
    ASSERT_TRUE(wait_for_size(dir.file("out.png.new"), killed + 2000));
    kill(pid, SIGINT);
    EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(5)), 2);
    EXPECT_FALSE(dir.exists("out.png.new"));
    EXPECT_GT(file_size(dir.file("out.png")), killed + 2000);
    EXPECT_FALSE(contains(dir.read("err.txt"), "Warning")) << dir.read("err.txt");

    std::vector<std::string> rest = options;
    rest.insert(rest.end(), {"+MT4", "+C"});
    ASSERT_EQ(wait_for_exit(start_zorvex(dir, rest), std::chrono::seconds(120)), 0) << dir.read("err.txt");
    EXPECT_FALSE(contains(dir.read("err.txt"), "Warning")) << dir.read("err.txt");
    const Png_Picture continued = decode_png(dir.read("out.png"));
    ASSERT_TRUE(continued.decoded);
    EXPECT_TRUE(continued.rgb == complete.rgb);
    EXPECT_FALSE(dir.exists("out.png.new"));
    EXPECT_FALSE(dir.exists("out.png.resume"));
}

}  // namespace
}  // namespace zorvex_e2e

namespace zorvex_e2e {
namespace {

// The camera inside a glass ball: each ray is reflected and refracted at the wall, so a
// pixel's ray tree grows about twice as large with every two levels of max_trace_level
// (at 200 levels one pixel never ends).
std::string inside_glass(int max_trace_level)
{
    return "max_trace_level " + std::to_string(max_trace_level) +
           "\ncamera { location <0, 0, 0> look_at <0, 0, 1> }\n"
           "light_source { <0, 0, 0> colour rgb <1, 1, 1> }\n"
           "sphere { <0, 0, 0>, 1 pigment { colour rgbf <0.9, 0.9, 1, 0.9> }\n"
           "    finish { ambient 0.1 diffuse 0.2 reflection 0.5 refraction 1 ior 1.5 } }\n";
}

// One SIGTERM stops a render whose pixels never end, on one thread and on eight: status
// 2 within two seconds, whole rows in the file, the partial report and the resume record.
TEST(Render_Threads, OneSignalStopsPixelsThatNeverEnd)
{
    for (const char* threads : {"+MT1", "+MT8"}) {
        SCOPED_TRACE(threads);
        Scratch_Dir dir;
        dir.write("deep.zorv", inside_glass(200));
        const pid_t pid = start_zorvex(dir, {"+Ideep.zorv", "+W16", "+H16", "+A0.1", threads, "+Odeep.tga"});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(pid, SIGTERM);
        const auto signalled = std::chrono::steady_clock::now();
        EXPECT_EQ(wait_for_exit(pid, std::chrono::seconds(2)), 2);
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
        const long size = file_size(dir.file("deep.tga"));
        EXPECT_EQ((size - 18) % (16 * 3), 0) << size;
        EXPECT_TRUE(contains(dir.read("out.txt"), "Partial Image Rendered")) << dir.read("out.txt");
    }
}

// Stopped while its threads are deep inside pixels, a render continues with +C to the
// uninterrupted render's bytes: the abandoned pixels never reach the file.
TEST(Render_Threads, ARenderStoppedInsideItsPixelsContinuesToTheUninterruptedBytes)
{
    const std::vector<std::string> options = {"+Ideep.zorv", "+W24", "+H16", "+A0.1", "+Oout.tga"};
    Scratch_Dir whole_dir;
    whole_dir.write("deep.zorv", inside_glass(36));
    std::vector<std::string> whole = options;
    whole.push_back("+MT3");
    ASSERT_EQ(wait_for_exit(start_zorvex(whole_dir, whole), std::chrono::seconds(120)), 0);
    const std::string complete = whole_dir.read("out.tga");
    ASSERT_EQ(complete.size(), 18u + 16 * 24 * 3);

    Scratch_Dir dir;
    dir.write("deep.zorv", inside_glass(36));
    std::vector<std::string> first = options;
    first.push_back("+MT2");
    const pid_t pid = start_zorvex(dir, first);
    // Slow builds (the sanitizers) take seconds per row.
    ASSERT_TRUE(wait_for_size(dir.file("out.tga"), 18 + 2 * 24 * 3, std::chrono::seconds(60)));
    kill(pid, SIGTERM);
    ASSERT_EQ(wait_for_exit(pid, std::chrono::seconds(2)), 2);
    EXPECT_LT(file_size(dir.file("out.tga")), 18 + 16 * 24 * 3);
    EXPECT_TRUE(dir.exists("out.tga.resume"));

    std::vector<std::string> rest = options;
    rest.insert(rest.end(), {"+MT4", "+C"});
    ASSERT_EQ(wait_for_exit(start_zorvex(dir, rest), std::chrono::seconds(120)), 0) << dir.read("err.txt");
    EXPECT_FALSE(contains(dir.read("err.txt"), "Warning")) << dir.read("err.txt");
    EXPECT_TRUE(dir.read("out.tga") == complete);
}

}  // namespace
}  // namespace zorvex_e2e
