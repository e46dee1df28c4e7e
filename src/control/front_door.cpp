/*
 * Handles the command line words that need no scene to be set up: it answers the double-dash words
 * and recognises a scene given as a plain file name. The two functions share no state and can be
 * called independently. The first either returns, having found no such word, or ends the run
 * through end_run; the second only answers a question and leaves acting on it to its caller.
 */
#include "control/front_door.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "base/program_exit.h"
#include "base/report_streams.h"

namespace zorvex {

namespace {

// Adjacent literals join into one string, so each line needs its own \n. The defaults quoted here
// are plain text, not taken from the option record, and must be changed by hand together with the
// real ones.
constexpr const char* HELP_TEXT =
    "Usage: zorvex [scene.zorv] [option words] [option file]\n"
    "\n"
    "Renders a scene into a picture. A plain argument naming an existing file that ends\n"
    "in .zorv is the scene (as +I); the picture is then <scene>.png unless +O names one.\n"
    "Any other plain argument is an option file (one at most). Option words start with +\n"
    "(on) or - (off); they are also read from ZORVEXOPT and zorvex.def, before the\n"
    "command line. Started without arguments, zorvex shows its two usage screens.\n"
    "\n"
    "  --help            this help\n"
    "  --version         the version\n"
    "\n"
    "Output:\n"
    "  +Fx / -F          output format: T Targa, P PNG, D dump, R raw (three files);\n"
    "                    -F writes no file. Without +F the name's extension chooses\n"
    "                    (.tga, .png, .dis, .raw), else Targa\n"
    "  +Oname            output file name (default data.tga, data.png, data.dis, data)\n"
    "  +Wn +Hn           image width and height in pixels (default 100 x 100)\n"
    "  +Bn               output buffer of n KB\n"
    "  +C                continue a stopped render from the rows in the output file\n"
    "\n"
    "Scene:\n"
    "  +Iname            scene file (default object.zorv)\n"
    "  +Lpath            library directory for scene, include and picture files\n"
    "  +Kx               value of clock in the scene\n"
    "  +MVx              scene language version (default 2.0)\n"
    "  +MSn              symbol table size (default 1000)\n"
    "  +Tx               case sensitivity: Y yes, N no, O directive words only\n"
    "\n"
    "Quality and antialiasing:\n"
    "  +Qn               quality 0 (rough) to 9 (full)\n"
    "  +Ax / -A          antialiasing with threshold x (default 0.3)\n"
    "  +Rn               supersampling depth: n x n rays per pixel (default 3)\n"
    "  +Jx / -J          jitter of the supersamples, scaled by x (default 1.0)\n"
    "  +MBn / -MB        bounding hierarchy when there are at least n objects (25)\n"
    "  +Y / -Y           the same switch as +MB / -MB\n"
    "\n"
    "Part of the image:\n"
    "  +SRn +ERn         first and last row (+Sn, +En); 0.x is a fraction of the height\n"
    "  +SCn +ECn         first and last column; 0.x is a fraction of the width\n"
    "\n"
    "Running and reporting:\n"
    "  +MTn / -MT        trace on n threads (+MT0: every CPU; -MT: one)\n"
    "  +Vx / -V          progress lines: +V a line per row, +VO row numbers only\n"
    "  +MP / -MP         the progress bar on a terminal when +V is off (default on)\n"
    "  +X                a key press stops the render (status 2); so do SIGINT, SIGTERM\n"
    "  +@name            status file (default ZORVSTAT.OUT)\n"
    "  +Dxy              display hint only\n"
    "  +P                pause before exit\n"
    "  +Z                extra diagnostic lines\n"
    "  +?                track pixel counts\n"
    "\n"
    "Farm rendering:\n"
    "  +BDdir            work directory of the band files (default .)\n"
    "  +BNi/n / -BN      trace band i (from 0) of n into a band file\n"
    "  +BM[dir] / -BM    merge the band files into the image\n"
    "\n"
    "Exit status: 0 done, 1 error, 2 stopped (key or signal; +C continues).\n";

}  // namespace

void answer_long_options(int argc, char** argv)
{
    // Starts at 1 because argv[0] is the program's name. Words are taken in order, so "--version
    // --help" prints only the version.
    for (int i = 1; i < argc; ++i) {
        // Compares just the first two characters, so +W200 or -F is passed over, while a bare "--"
        // goes on and is refused below.
        if (std::strncmp(argv[i], "--", 2) != 0) continue;
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(HELP_TEXT, Streams.Output);
            // end_run does not come back, which is why no return or else follows and the refusal
            // below is reached only by words that matched neither name.
            end_run(EXIT_STATUS_SUCCESS);
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fprintf(Streams.Output, "zorvex %s\n", ZORVEX_VERSION);
            end_run(EXIT_STATUS_SUCCESS);
        }
        std::fprintf(Streams.Error, "Unknown option %s (zorvex --help lists the options)\n", argv[i]);
        end_run(EXIT_STATUS_ERROR);
    }
}

bool names_scene_file(const std::string& argument)
{
    constexpr std::string_view EXTENSION = ".zorv";
    // The length test demands at least one character before the extension: "a.zorv" has 6 against
    // 5 and passes, ".zorv" alone does not. The comparison is case-sensitive, so "A.ZORV" is no
    // scene.
    if (argument.size() <= EXTENSION.size() || !argument.ends_with(EXTENSION)) return false;
    // The word struct is needed because the function stat has the same name as the type.
    struct stat status {};
    // The mode is looked at only after stat succeeds, since a failed call gives no file type to
    // test. stat follows symbolic links, so a link to a regular file counts, while a directory
    // named "x.zorv" does not.
    return stat(argument.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace zorvex
