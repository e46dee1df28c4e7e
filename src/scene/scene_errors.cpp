/*
 * Formats the diagnostics of scene reading and, for errors, ends the run. The parser's reports
 * take their position from the current token, so they must be made before another token is read;
 * the lexical ones ask the tokenizer for its place in the file. Syntax errors are built in pieces:
 * header, what was wanted, then what the current token is. Warnings return to the caller, and some
 * are held back by the scene's language version.
 */
#include "scene/scene_errors.h"

#include <cstdarg>
#include <cstdio>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "scene/reserved_words.h"
#include "scene/scene_language.h"
#include "scene/tokenizer.h"

namespace zorvex {

namespace {

// Version from which misplaced_warning speaks.
constexpr double MISPLACED_WARNING_VERSION = 1.5;

// Ends an error message with what the current token is.
void print_found_instead()
{
    // A declared name carries the token of its value's kind, so only an undeclared one gets here
    // and is shown by its spelling.
    if (Token.Kind == IDENTIFIER_TOKEN) {
        std::fprintf(Streams.Error, " undeclared identifier '%s' found instead.\n", Token.Text);
    } else {
        std::fprintf(Streams.Error, " %s found instead.\n", token_name(Token.Kind));
    }
}

}  // namespace

void print_warning_header(std::FILE* stream)
{
    std::fprintf(stream, "\nWarning in file %s line %d\n", Token.Source_Name, Token.Line + 1);
}

void print_error_header()
{
    std::fprintf(Streams.Error, "\nError in file %s line %d\n", Token.Source_Name, Token.Line + 1);
}

void scene_error(const char* format, ...)
{
    print_error_header();
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(Streams.Error, format, arguments);
    va_end(arguments);
    // Callers rely on this not returning: read_declared_value uses its object right after the null
    // check that calls expected().
    end_run(EXIT_STATUS_ERROR);
}

void expected(const char* what)
{
    print_error_header();
    // No space after "but", because the found-instead text begins with one.
    std::fprintf(Streams.Error, "%s expected but", what);
    print_found_instead();
    end_run(EXIT_STATUS_ERROR);
}

void expected_token(int kind)
{
    expected(token_name(kind));
}

void out_of_memory(const char* what)
{
    print_error_header();
    std::fprintf(Streams.Error, "Out of memory.  Cannot allocate %s.\n", what);
    end_run(EXIT_STATUS_ERROR);
}

void missing_open_brace(int statement_token)
{
    print_error_header();
    std::fprintf(Streams.Error, "Missing { after %s, ", token_name(statement_token));
    print_found_instead();
    end_run(EXIT_STATUS_ERROR);
}

void no_matching_close_brace(int statement_token)
{
    print_error_header();
    std::fprintf(Streams.Error, "No matching } in %s,", token_name(statement_token));
    print_found_instead();
    end_run(EXIT_STATUS_ERROR);
}

void scene_warning(double since, const char* format, ...)
{
    // With Version 1.0 and since 1.5 nothing is printed, not even the header.
    if (Language.Version < since) return;
    print_warning_header(Streams.Output);
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(Streams.Output, format, arguments);
    va_end(arguments);
}

void misplaced_warning(int found, int statement)
{
    if (Language.Version < MISPLACED_WARNING_VERSION) return;
    print_warning_header(Streams.Error);
    std::fprintf(Streams.Error, "Found %s that should be in %s statement", token_name(found),
                 token_name(statement));
}

void print_lexical_header()
{
    std::fprintf(Streams.Error, "Error in %s line %d\n", current_file_name(), current_file_line() + 1);
}

void lexical_error(const char* format, ...)
{
    print_lexical_header();
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(Streams.Error, format, arguments);
    va_end(arguments);
    std::fputs("\n\n", Streams.Error);
    end_run(EXIT_STATUS_ERROR);
}

}  // namespace zorvex
