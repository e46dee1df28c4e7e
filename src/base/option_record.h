// The option globals: every setting of a run, with its default, in one record.
// Only control writes them; the render reads its settings from the Render_Settings
// control resolves from them (render/render_settings.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorvex {

// Option_Flags bits; a '+' word sets the bit, a '-' word clears it.
constexpr int OPT_DISPLAY = 0x001;
constexpr int OPT_VERBOSE = 0x002;
constexpr int OPT_DISK_OUTPUT = 0x004;
constexpr int OPT_PAUSE = 0x008;
constexpr int OPT_ANTIALIAS = 0x010;
constexpr int OPT_DEBUG = 0x020;
constexpr int OPT_KEY_EXIT = 0x080;
constexpr int OPT_CONTINUE = 0x100;
constexpr int OPT_STATUS_FILE = 0x200;
constexpr int OPT_JITTER = 0x400;

// Quality_Flags bits: how much of the shading is done (the +Q table chooses the set).
constexpr int QUALITY_NO_LIGHTING = 0x01;   // pigment colour only, nothing shows through
constexpr int QUALITY_QUICK_COLOUR = 0x02;  // the top pigment's quick colour, no pattern
constexpr int QUALITY_SHADOWS = 0x04;       // shadow tests are made
constexpr int QUALITY_AREA_LIGHTS = 0x08;   // area lights sampled over their grid
constexpr int QUALITY_TRANSMIT = 0x10;      // transmitted and refracted rays
constexpr int QUALITY_REFLECT = 0x20;       // reflected rays
constexpr int QUALITY_NORMALS = 0x40;       // normal patterns perturb the normal

constexpr int MAX_LIBRARY_PATHS = 10;
constexpr std::size_t MAX_FILE_NAME_LENGTH = 150;
// A library path, the separator and a file name together.
constexpr std::size_t MAX_LIBRARY_FILE_NAME_LENGTH = 151;
// Longest option word in an option file or in the ZORVEXOPT variable.
constexpr std::size_t MAX_OPTION_WORD_LENGTH = 79;
// Largest image width or height: what the Targa and dump headers can record, and far
// beyond any image the row buffers are meant for.
constexpr int MAX_IMAGE_SIZE = 65535;

// Case_Sensitivity: case matters in every word; in none; or in identifiers but not in
// keywords (the scene's case_sensitive_yes, _no and _opt, or +TY, +TN and any other +T).
constexpr int CASE_SENSITIVE_YES = 0;
constexpr int CASE_SENSITIVE_NO = 1;
constexpr int CASE_SENSITIVE_OPT = 2;

// The Quality_Flags of each quality level 0 to 9.
constexpr int QUALITY_TABLE[10] = {3, 3, 2, 2, 6, 14, 28, 28, 124, 124};
constexpr int DEFAULT_QUALITY_LEVEL = 9;

// The +@ status file when the option names none.
constexpr const char* DEFAULT_STATUS_FILE_NAME = "ZORVSTAT.OUT";

// The most tracing threads +MT gives; a larger number is lowered to it.
constexpr int MAX_RENDER_THREADS = 256;
// The most bands +BN splits an image into (more than the largest image has rows).
constexpr int MAX_BAND_COUNT = 100000;

struct Options_Record {
    int Option_Flags = OPT_JITTER;
    int Quality_Level = DEFAULT_QUALITY_LEVEL;
    int Quality_Flags = QUALITY_TABLE[DEFAULT_QUALITY_LEVEL];
    int Use_Bounding_Slabs = 1;
    long Bounding_Threshold = 25;
    int Max_Symbols = 1000;
    int Case_Sensitivity = CASE_SENSITIVE_YES;
    double Language_Version = 2.0;
    double Clock_Value = 0.0;
    double Colour_Threshold = 0.3;
    double Jitter_Amount = 1.0;
    long Supersample_Depth = 3;
    int Track_Pixels = 0;
    int Output_Buffer_Size = 0;  // bytes; 0 keeps the stream's default buffering
    char Display_Type = '0';
    char Display_Palette = '3';
    char Verbose_Style = '1';
    char Output_Format = 't';
    // The image size (+W, +H); a continued render takes its output file's.
    int Image_Width = 100;
    int Image_Height = 100;
    // 0-based first row and column; exclusive ends, -1 meaning "up to the image size".
    int First_Row = 0;
    int Last_Row = -1;
    int First_Column = 0;
    int Last_Column = -1;
    double Start_Row_Value = 1.0;
    double End_Row_Value = -1.0;
    double Start_Column_Value = 1.0;
    double End_Column_Value = -1.0;
    std::string Input_File_Name = "object.zorv";
    std::string Output_File_Name;  // empty: the output format's default name
    std::string Status_File_Name = DEFAULT_STATUS_FILE_NAME;
    std::vector<std::string> Library_Paths;
    int Option_File_Count = 0;
    // Threads that trace rows (+MT): 0 for every CPU the process may run on.
    int Render_Threads = 0;
    // A farm render: the directory of the band files (+BD), the band this run traces
    // into a band file instead of an image (+BN<index>/<count>, Band_Count 0 for none),
    // and whether this run merges the directory's band files into the image (+BM).
    std::string Work_Directory = ".";
    int Band_Index = 0;
    int Band_Count = 0;
    bool Merge_Bands = false;
    // The live preview (+D) listens on this address and port (+GA, +GP); empty and -1
    // when not given: 127.0.0.1 and a free port.
    std::string Preview_Address;
    int Preview_Port = -1;
    // Whether a +F word chose the format (else the output name's extension may).
    bool Output_Format_Given = false;
    // The scene came as a plain argument (not +I): the default output is <scene>.png.
    bool Scene_From_Argument = false;
    // +MP / -MP: the progress bar on a terminal while +V is off.
    bool Show_Progress_Bar = true;
    // Set by a bare +I or +O word: the very next command-line argument is that name.
    bool Input_Name_Follows = false;
    bool Output_Name_Follows = false;
};

extern Options_Record Options;

}  // namespace zorvex
