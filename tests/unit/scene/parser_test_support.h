// Runs parser code over a small scene text and keeps what it wrote and how it ended.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "scene/declared_values.h"
#include "scene/parser.h"
#include "scene/reserved_words.h"
#include "scene/scene_statements.h"
#include "scene/tokenizer.h"
#include "unit/control/stream_capture.h"

namespace zorvex {

// The file name reports give for the text.
constexpr const char* TEST_SCENE_NAME = "test.zorv";

struct Parse_Result {
    int status = 0;   // 0 when the code returned, else the status it ended the run with
    std::string err;  // the error stream
    std::string out;  // the output stream (scene warnings)
};

// Options as a new run has them and an empty declared-value table, then `prepare` (to change an option before
// the text is opened), then `body` run over the text as the scene file.
inline Parse_Result run_on_text(const std::string& text, const std::function<void()>& body,
                                const std::function<void()>& prepare = {})
{
    Options = Options_Record{};
    release_declared_values();
    if (prepare) {
        prepare();
    }
    Parse_Result result;
    Stream_Capture err(Streams.Error);
    Stream_Capture out(Streams.Output);
    std::FILE* stream = std::tmpfile();
    std::fputs(text.c_str(), stream);
    std::rewind(stream);
    open_scene_stream(stream, TEST_SCENE_NAME);
    try {
        body();
    } catch (const Program_Exit& exit) {
        result.status = exit.status;
    }
    close_scene_file();
    result.err = err.text();
    result.out = out.text();
    return result;
}

// Reads the version, declare and default statements of the text, with the default
// texture a parse starts with. Declared values stay readable afterwards by symbol
// number (1 for the first name of the text).
inline Parse_Result read_statements(const std::string& text)
{
    return run_on_text(text, [] {
        Parser.Default_Texture = create_default_texture();
        Parser.Default_Camera = new_camera();
        Parser.Not_In_Default = 1;
        Parser.Brace_Depth = 0;
        for (;;) {
            next_token();
            switch (Token.Kind) {
                case VERSION_TOKEN:
                    read_version_statement();
                    break;
                case DECLARE_TOKEN:
                    read_declare_statement();
                    break;
                case DEFAULT_TOKEN:
                    read_default_statement();
                    break;
                default:
                    push_back_token();
                    return;
            }
        }
    });
}

// The error header of a scene error on the given 1-based line.
inline std::string error_header(int line)
{
    return "\nError in file " + std::string(TEST_SCENE_NAME) + " line " + std::to_string(line) + "\n";
}

inline std::string warning_header(int line)
{
    return "\nWarning in file " + std::string(TEST_SCENE_NAME) + " line " + std::to_string(line) + "\n";
}

}  // namespace zorvex
