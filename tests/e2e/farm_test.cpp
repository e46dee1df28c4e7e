// Farm renders: band files (+BN) merged (+BM) into the bytes and the report of a
// one-process render, the merge's refusals, and zorvex-farm on this machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

// Takes the first list by value, so the caller's vector is unchanged and one base list can serve
// several runs. The additions go last, which matters because a later option overrides an earlier
// one: "+A0.1" followed by "+A0.25" renders with 0.25.
std::vector<std::string> with(std::vector<std::string> options, const std::vector<std::string>& more)
{
    options.insert(options.end(), more.begin(), more.end());
    return options;
}

// Renders band index of count into the work directory w of dir.
void render_band(const Scratch_Dir& dir, const std::vector<std::string>& options, int index, int count,
                 const std::string& threads)
{
    // Bands count from 0, so three bands are +BN0/3, +BN1/3 and +BN2/3, and their files are named
    // band-0-of-3.zvb and so on.
    const std::string band = "+BN" + std::to_string(index) + "/" + std::to_string(count);
    const Run_Result result = run_zorvex(dir, with(options, {"+BDw", band, threads}));
    // A fatal assertion in a helper returns from the helper, not from the test. After a failed
    // band the caller goes on, and its merge is then expected to fail as well.
    ASSERT_EQ(result.status, 0) << result.err;
}

void render_bands(const Scratch_Dir& dir, const std::vector<std::string>& options, int count)
{
    for (int i = 0; i < count; ++i) render_band(dir, options, i, count, "+MT2");
}

// Returns the result unchecked, because some tests want status 0 and others want a refusal. The
// caller passes the options the bands were rendered with, since the merge compares them with each
// band's header. The +O comes last, so it overrides a name given in options.
Run_Result merge(const Scratch_Dir& dir, const std::vector<std::string>& options)
{
    return run_zorvex(dir, with(options, {"+BDw", "+BM", "+Omerged.tga"}));
}

TEST(Farm, BandsInAnyOrderMergeToTheBytesAndReportOfOneProcess)
{
    // The options leave out the scene, which the loop adds through fixture(), and the thread
    // count, which differs between bands.
    struct Case {
        const char* scene;
        std::vector<std::string> options;
    };
    const std::vector<Case> cases = {
        // reflection and refraction, jittered supersamples
        {"threads/glass.zorv", {"+W48", "+H36", "+A0.1", "+J0.5"}},
        {"threads/crand.zorv", {"+W48", "+H36", "+A0.05", "+R2"}},
        {"threads/area_light.zorv", {"+W48", "+H36", "+A0.1"}},
        // part of the image: five rows for seven bands, the last two empty
        {"threads/plain.zorv", {"+W48", "+H36", "+A0.1", "+SC5", "+SR3", "+ER7"}},
        {"threads/crand.zorv", {"+W48", "+H36", "-A"}},
    };
    // One generator with a fixed seed serves the whole test: successive shuffles draw on different
    // numbers, yet a failing order comes back on the next run with the same library.
    std::mt19937 shuffle(12);
    for (const Case& c : cases) {
        // The inner parentheses make a std::string first; without them two character pointers
        // would be added, which does not compile.
        SCOPED_TRACE(c.scene + (" " + c.options.back()));
        const std::vector<std::string> options = with(c.options, {"+I" + fixture(c.scene)});
        Scratch_Dir one_dir;
        // The reference is traced whole on one thread, under the output name merge() uses, so the
        // two runs do not differ in that name.
        const Run_Result one = run_zorvex(one_dir, with(options, {"+Omerged.tga", "+MT1"}));
        ASSERT_EQ(one.status, 0) << one.err;
        const std::string image = one_dir.read("merged.tga");
        // For the 36-row images, 1, 2 and 3 divide the height evenly (36, 18 and 12 rows), while 7
        // does not, so bands of unequal height are covered too.
        for (int count : {1, 2, 3, 7}) {
            SCOPED_TRACE(count);
            Scratch_Dir dir;
            std::vector<int> order(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
            std::shuffle(order.begin(), order.end(), shuffle);
            // Bands 0 to 6 get 1, 2, 3, 1, 2, 3 and 1 threads, so one image is put together from
            // bands traced with different thread counts.
            for (int i : order) render_band(dir, options, i, count, "+MT" + std::to_string(i % 3 + 1));
            const Run_Result merged = merge(dir, options);
            ASSERT_EQ(merged.status, 0) << merged.err;
            // Comparing inside EXPECT_TRUE keeps a failure from printing two whole binary images,
            // as EXPECT_EQ would.
            EXPECT_TRUE(dir.read("merged.tga") == image);
            EXPECT_EQ(report_of(merged.out), report_of(one.out));
        }
    }
}

// The merge writes through the ordinary output files: every format gets the one-process
// bytes, a PNG's compressed stream included.
TEST(Farm, TheMergeWritesEveryOutputFormatByteForByte)
{
    // The files are those one render in this format leaves behind; +FR splits the picture into one
    // file per colour.
    struct Case {
        const char* format;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"+FD", {"out.dis"}}, {"+FR", {"out.r8", "out.g8", "out.b8"}}, {"+FP", {"out.png"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A format with a single file gets its full name through +O. For +FR only the stem "out"
        // is given, and the program adds .r8, .g8 and .b8.
        const std::string name = c.files.size() == 1 ? c.files[0] : "out";
        const std::vector<std::string> options = {
            "+I" + fixture("threads/area_light.zorv"), "+W48", "+H36", "+A0.1", c.format, "+O" + name};
        Scratch_Dir one_dir;
        ASSERT_EQ(run_zorvex(one_dir, options).status, 0);
        Scratch_Dir dir;
        render_bands(dir, options, 3);
        // Calls run_zorvex directly because merge() would append +Omerged.tga and override the
        // name this format needs.
        const Run_Result merged = run_zorvex(dir, with(options, {"+BDw", "+BM"}));
        ASSERT_EQ(merged.status, 0) << merged.err;
        for (const std::string& file : c.files) EXPECT_TRUE(dir.read(file) == one_dir.read(file)) << file;
    }
}

// Replaces text in the header of band 1 of 3.
void edit_band(const Scratch_Dir& dir, const std::string& from, const std::string& to)
{
    // The new text may differ in length, as "rows 12 24" and "rows 0 24" do. What follows then
    // shifts, which does no harm to the helpers here, since they find their places by searching
    // for marker text. The header check is left as it was, so the edit alone makes it wrong.
    std::string band = dir.read("w/band-1-of-3.zvb");
    const std::size_t at = band.find(from);
    // Stops before replace(), which would throw on npos, and leaves the file untouched.
    ASSERT_NE(at, std::string::npos);
    band.replace(at, from.size(), to);
    dir.write("w/band-1-of-3.zvb", band);
}

// CRC-32 of size bytes starting at first, as zlib computes it; the inner call with Z_NULL yields
// the starting value. The range is not checked, so it has to lie inside the string.
std::uint32_t crc_of(const std::string& bytes, std::size_t first, std::size_t size)
{
    return static_cast<std::uint32_t>(crc32(
        crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data() + first), static_cast<uInt>(size)));
}

// Gives band 1 of 3 the header check its (edited) lines would have.
void reseal_header(const Scratch_Dir& dir)
{
    // The check covers the bytes from the start of the file up to the words "header check ". Those
    // words are 13 characters long and are followed by eight hexadecimal digits, which are
    // overwritten in place. Call this after the edits, since a later one would make the check
    // wrong again.
    std::string band = dir.read("w/band-1-of-3.zvb");
    const std::size_t at = band.find("header check ");
    char check[16];
    std::snprintf(check, sizeof check, "%08x", crc_of(band, 0, at));
    band.replace(at + 13, 8, check);
    dir.write("w/band-1-of-3.zvb", band);
}

// The first row of band 1 of 3 given a counter of INT64_MAX (rays) or a red of +inf,
// and a CRC that fits: only the range checks can refuse it.
void forge_first_row(const Scratch_Dir& dir, bool counter)
{
    // A row is stored as a 4-byte length, that many bytes of row, and a 4-byte CRC. The marker
    // "end of header\n" is 14 characters, so the first length begins 14 bytes after the marker's
    // start. The forgery overwrites bytes in place, so the lengths and the rows after it stay
    // valid.
    std::string band = dir.read("w/band-1-of-3.zvb");
    const std::size_t start = band.find("end of header\n") + 14;
    std::uint32_t size = 0;
    // Copied with memcpy because the header's length is arbitrary and the number may lie at an
    // unaligned address.
    std::memcpy(&size, band.data() + start, 4);
    const std::size_t row = start + 4;
    // The row: line number, entry count, the centres, then the centres' counters.
    std::uint32_t entries = 0;
    std::memcpy(&entries, band.data() + row + 4, 4);
    if (counter) {
        // Line number and entry count take 8 bytes and each centre takes 32. With 48 entries, for
        // instance, the counters would begin 8 + 48 x 32 = 1544 bytes into the row.
        const std::size_t counters = row + 8 + entries * 32;
        // Fails when the first centre has no counter. The band is then left unforged, and
        // overwriting would have hit other data. The counter's 8-byte value starts two bytes after
        // this byte.
        ASSERT_GT(static_cast<unsigned char>(band[counters]), 0);  // a first counter to spoil
        const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
        std::memcpy(band.data() + counters + 2, &largest, 8);
    } else {
        const double infinite = std::numeric_limits<double>::infinity();
        // Skips the 8 leading bytes and the first centre of 32, so the infinity lands in the first
        // double of the second centre.
        std::memcpy(band.data() + row + 8 + 32, &infinite, 8);
    }
    // The CRC covers the row's bytes but not the length word before them, and it is stored
    // directly after the row.
    const std::uint32_t check = crc_of(band, row, size);
    std::memcpy(band.data() + row + size, &check, 4);
    dir.write("w/band-1-of-3.zvb", band);
}

TEST(Farm, TheMergeRefusesBandsThatDoNotMakeTheImage)
{
    // The 36 rows make three bands of 12. Headers count rows from 0 with the end excluded, so band
    // 1 says "rows 12 24", while messages count from 1 and call the same rows 13 to 24. The scene
    // has to stay first, because one case replaces options[0].
    const std::vector<std::string> options = {"+I" + fixture("threads/glass.zorv"), "+W48", "+H36", "+A0.1"};
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture and get the directory and
        // options as arguments.
        void (*spoil)(const Scratch_Dir& dir, const std::vector<std::string>& options);
        std::string message;
    };
    const std::vector<Case> cases = {
        {"cut short",
         [](const Scratch_Dir& dir, const std::vector<std::string>&) {
             // The cut takes the end of the file away, which is reported as incomplete rather than
             // damaged.
             const std::string band = dir.file("w/band-1-of-3.zvb");
             std::filesystem::resize_file(band, std::filesystem::file_size(band) - 100);
         },
         "Band file w/band-1-of-3.zvb is incomplete\n"},
        // A row's length word spoilt in the middle, the closing line intact.
        {"damaged inside",
         [](const Scratch_Dir& dir, const std::vector<std::string>&) {
             // The row that holds the middle byte depends on the data, so the expected message
             // stops before the row number.
             std::string band = dir.read("w/band-1-of-3.zvb");
             band[band.size() / 2] = '\xFF';
             band[band.size() / 2 + 1] = '\xFF';
             band[band.size() / 2 + 2] = '\xFF';
             band[band.size() / 2 + 3] = '\xFF';
             dir.write("w/band-1-of-3.zvb", band);
         },
         "Band file w/band-1-of-3.zvb is damaged at row"},
        {"other options",
         [](const Scratch_Dir& dir, const std::vector<std::string>& options) {
             // Band 2 is rendered again over its own file with a later +A that overrides +A0.1;
             // the other two bands still match the merge.
             render_band(dir, with(options, {"+A0.25"}), 2, 3, "+MT1");
         },
         "Band file w/band-2-of-3.zvb differs in antialiasing: 0.25, here 0.1\n"},
        {"missing",
         [](const Scratch_Dir& dir, const std::vector<std::string>&) {
             std::filesystem::remove(dir.file("w/band-1-of-3.zvb"));
         },
         "Band 1 of 3 (rows 13 to 24) is missing from w\n"},
        {"overlapping",
         [](const Scratch_Dir& dir, const std::vector<std::string>& options) {
             // Adds a fourth file beside the three. Band 0 of 2 covers rows 1 to 18, so it shares
             // rows 1 to 12 with band 0 of 3.
             render_band(dir, options, 0, 2, "+MT1");
         },
         "Band files w/band-0-of-3.zvb and w/band-0-of-2.zvb overlap in rows 1 to 12\n"},
        {"another scene",
         [](const Scratch_Dir& dir, const std::vector<std::string>& options) {
             std::vector<std::string> other = options;
             other[0] = "+I" + fixture("threads/plain.zorv");
             render_band(dir, other, 0, 3, "+MT1");
         },
         "Band file w/band-0-of-3.zvb differs in scene"},
        // The header's rows edited (it crashed the merge): its check fails.
        {"header rows edited",
         [](const Scratch_Dir& dir, const std::vector<std::string>&) {
             edit_band(dir, "rows 12 24", "rows 0 24");
         },
         "Band file w/band-1-of-3.zvb is damaged in its header\n"},
        {"header rows edited below zero",
         [](const Scratch_Dir& dir, const std::vector<std::string>&) {
             // Same length as the text it replaces, so nothing in the file moves and only the
             // value and its check disagree.
             edit_band(dir, "rows 12 24", "rows -1 24");
         },
         "Band file w/band-1-of-3.zvb is damaged in its header\n"},
        // The same with a check that fits the edited lines: the rows are not this band's.
        {"header rows forged",
         [](const Scratch_Dir& dir, const std::vector<std::string>&) {
             // The order matters: the check has to be computed over the edited line. Band 1 of 3
             // now claims rows 0 to 24 with a matching check, so the refusal must come from
             // comparing the rows with the band's number.
             edit_band(dir, "rows 12 24", "rows 0 24");
             reseal_header(dir);
         },
         "Band file w/band-1-of-3.zvb is damaged in its header\n"},
        // A counter of INT64_MAX and a colour of inf, each with a valid row CRC.
        {"counter out of range",
         [](const Scratch_Dir& dir, const std::vector<std::string>&) { forge_first_row(dir, true); },
         "Band file w/band-1-of-3.zvb is damaged at row 13\n"},
        {"colour not finite",
         [](const Scratch_Dir& dir, const std::vector<std::string>&) { forge_first_row(dir, false); },
         "Band file w/band-1-of-3.zvb is damaged at row 13\n"},
        {"a FIFO",
         [](const Scratch_Dir& dir, const std::vector<std::string>&) {
             // The band has to go first, because mkfifo fails on an existing name. Opening a FIFO
             // for reading normally waits for a writer, so the merge has to refuse it without
             // blocking.
             std::filesystem::remove(dir.file("w/band-1-of-3.zvb"));
             ASSERT_EQ(mkfifo(dir.file("w/band-1-of-3.zvb").c_str(), 0600), 0);
         },
         "Band file w/band-1-of-3.zvb is not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils its own fresh set of bands, so no damage carries over to the next.
        Scratch_Dir dir;
        render_bands(dir, options, 3);
        c.spoil(dir, options);
        const Run_Result merged = merge(dir, options);
        EXPECT_EQ(merged.status, 1);
        EXPECT_TRUE(contains(merged.err, c.message)) << merged.err;
        // A refused merge must not leave even a partial image behind.
        EXPECT_FALSE(dir.exists("merged.tga"));
    }
}

// A band killed while it traces leaves its rows under a temporary name only.
TEST(Farm, AKilledBandLeavesNoBandFile)
{
    Scratch_Dir dir;
    // The render is made heavy enough to outlast the one second that timeout allows. Were it to
    // finish in time, the command would return 0 and the next check would fail.
    const std::string command = "cd " + dir.path() + " && timeout -s KILL 1 " + ZORVEX_BINARY + " +I" +
                                fixture("threads/glass.zorv") +
                                " +W640 +H480 +A0.0 +R5 +MT1 +BDw +BN0/1 >/dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    // Shows that the run got as far as making its work directory, so the missing band file is not
    // due to a run that never started.
    EXPECT_TRUE(dir.exists("w"));
    EXPECT_FALSE(dir.exists("w/band-0-of-1.zvb"));
}

// Modification time in nanoseconds, or -1 when the file cannot be examined. Whole seconds would
// not do, since a band could be written twice within one second.
long modified_time_ns(const std::string& name)
{
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) return -1;
    return status.st_mtim.tv_sec * 1000000000L + status.st_mtim.tv_nsec;
}

TEST(Farm, ZorvexFarmRendersLocallyAndTracesOnlyTheMissingBandsAgain)
{
    const std::vector<std::string> options = {"+I" + fixture("threads/area_light.zorv"), "+W48", "+H36",
                                              "+A0.1", "+Ofarm.tga"};
    Scratch_Dir dir;
    const Run_Result one = run_zorvex(dir, options);
    ASSERT_EQ(one.status, 0) << one.err;
    const std::string image = dir.read("farm.tga");
    // Removed so that the comparison below reads the farm's image and not this one.
    std::filesystem::remove(dir.file("farm.tga"));

    // What stands before "--" is for zorvex-farm itself; what follows is passed on as the render's
    // options.
    const std::vector<std::string> farm = with({"--bands", "4", "--local", "--work", "w", "--"}, options);
    const Run_Result first = run_zorvex_farm(dir, farm);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(dir.read("farm.tga") == image);
    EXPECT_EQ(report_of(first.out), report_of(one.out));

    const long kept = modified_time_ns(dir.file("w/band-0-of-4.zvb"));
    std::filesystem::remove(dir.file("w/band-2-of-4.zvb"));
    std::filesystem::remove(dir.file("farm.tga"));
    const Run_Result again = run_zorvex_farm(dir, farm);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(dir.read("farm.tga") == image);
    // An unchanged time shows that band 0 was reused and not written again.
    EXPECT_EQ(modified_time_ns(dir.file("w/band-0-of-4.zvb")), kept);
    EXPECT_TRUE(dir.exists("w/band-2-of-4.zvb"));
}

// A band and the merge in one run, or a farm's option among the user's, are refused
// before anything is traced; so are band counts zorvex refuses and work directories that
// cannot hold band files, with one line and no traceback.
TEST(Farm, ConflictingBandOptionsAreRefusedBeforeTracing)
{
    const std::vector<std::string> options = {"+I" + fixture("threads/plain.zorv"), "+W8", "+H6"};
    Scratch_Dir dir;
    const Run_Result both = run_zorvex(dir, with(options, {"+BDw", "+BN0/2", "+BM"}));
    EXPECT_EQ(both.status, 1);
    EXPECT_TRUE(contains(both.err, "+BN and +BM cannot be used together\n")) << both.err;
    // The refusal comes before the work directory is made.
    EXPECT_FALSE(dir.exists("w"));

    dir.write("a_file", "");
    // Here farm holds zorvex-farm's arguments, with "--" and a clashing option in some cases.
    // Status 2 goes with a bad argument and status 1 with an unusable work directory.
    struct Case {
        std::vector<std::string> farm;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--bands", "100001"}, 2, "--bands takes a number from 1 to 100000"},
        {{"--bands", "2", "--", "+BN0/2"}, 2, "+BN0/2: zorvex-farm sets +BN, +BM and +BD itself"},
        {{"--bands", "2", "--", "+bm"}, 2, "+bm: zorvex-farm sets +BN, +BM and +BD itself"},
        {{"--bands", "2", "--", "+BDelsewhere"}, 2, "zorvex-farm sets +BN, +BM and +BD itself"},
        {{"--bands", "2", "--work", "a_file"}, 1, "/a_file: not a directory\n"},
        {{"--bands", "2", "--work", "/dev/null"},
         1,
         "cannot use the work directory /dev/null: not a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.farm[1] + " " + c.farm.back());
        std::vector<std::string> farm = c.farm;
        // Cases without a "--" get one, so that the scene and size added next count as render
        // options and not as zorvex-farm's own.
        if (std::find(farm.begin(), farm.end(), "--") == farm.end()) farm.push_back("--");
        const Run_Result result = run_zorvex_farm(dir, with(farm, options));
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(contains(result.err, c.message)) << result.err;
        EXPECT_FALSE(contains(result.err, "Traceback")) << result.err;
        EXPECT_FALSE(dir.exists("zorvex-farm.work"));
    }
}

// Bands left by a render of another size or of another scene are rendered again, one
// line each, and the image is the one-process render's.
TEST(Farm, ZorvexFarmRendersBandsOfOtherSettingsAgain)
{
    // One directory serves the whole test, because the bands left by each render are what the next
    // one has to reject.
    Scratch_Dir dir;
    dir.write("scene.zorv",
              "camera { location <0, 1, -4> look_at <0, 0, 0> }\n"
              "light_source { <5, 5, -5> colour rgb <1, 1, 1> }\n"
              "sphere { <0, 0, 0>, 1 pigment { colour rgb <1, 0, 0> } }\n");
    const std::vector<std::string> earlier = {"+Iscene.zorv", "+W40", "+H30", "+Ofarm.tga"};
    ASSERT_EQ(run_zorvex_farm(dir, with({"--bands", "3", "--local", "--work", "w", "--"}, earlier)).status,
              0);

    struct Change {
        const char* what;
        std::vector<std::string> options;
        std::string scene;  // "" keeps the scene
    };
    // The order matters: both changes use the same options, so by the second the bands left in w
    // already have the right size and differ only in the scene's contents, a blue sphere instead
    // of a red one under the same file name.
    const Change changes[] = {
        {"another size", {"+Iscene.zorv", "+W48", "+H30", "+Ofarm.tga"}, ""},
        {"another scene",
         {"+Iscene.zorv", "+W48", "+H30", "+Ofarm.tga"},
         "camera { location <0, 1, -4> look_at <0, 0, 0> }\n"
         "light_source { <5, 5, -5> colour rgb <1, 1, 1> }\n"
         "sphere { <0, 0, 0>, 1 pigment { colour rgb <0, 0, 1> } }\n"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        if (!c.scene.empty()) dir.write("scene.zorv", c.scene);
        const Run_Result one = run_zorvex(dir, c.options);
        ASSERT_EQ(one.status, 0) << one.err;
        const std::string image = dir.read("farm.tga");
        // The one-process render wrote to the farm's output name, so its image is removed once its
        // bytes are kept.
        std::filesystem::remove(dir.file("farm.tga"));
        const Run_Result farm =
            run_zorvex_farm(dir, with({"--bands", "3", "--local", "--work", "w", "--"}, c.options));
        ASSERT_EQ(farm.status, 0) << farm.err;
        EXPECT_TRUE(dir.read("farm.tga") == image);
        for (int band = 0; band < 3; ++band)
            EXPECT_TRUE(contains(farm.out, "zorvex-farm: band " + std::to_string(band) +
                                               " of 3 was made with other settings or another scene"))
                << farm.out;
    }
}

}  // namespace
}  // namespace zorvex_e2e
