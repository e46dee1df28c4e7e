// The reports of the scene language: errors and warnings with the file and line of the
// current token. Errors print their message and end the run with status 1. Messages
// go to Streams.Error, scene warnings to Streams.Output.
#pragma once

#include <cstdio>

namespace zorvex {

// "\nError in file %s line %d\n" with the current token's file and 1-based line.
void print_error_header();

// The error header and the message, unchanged (no line end added). A plain text goes
// through "%s": never pass scene text as the format.
[[noreturn]] [[gnu::format(printf, 1, 2)]] void scene_error(const char* format, ...);
// "<what> expected but" and the found-instead text.
[[noreturn]] void expected(const char* what);
// expected() with the token's name.
[[noreturn]] void expected_token(int kind);
// "Out of memory.  Cannot allocate <what>.\n"
[[noreturn]] void out_of_memory(const char* what);
// "Missing { after <statement>, " and the found-instead text.
[[noreturn]] void missing_open_brace(int statement_token);
// "No matching } in <statement>," and the found-instead text.
[[noreturn]] void no_matching_close_brace(int statement_token);

// "\nWarning in file %s line %d\n" with the current token's file and 1-based line.
void print_warning_header(std::FILE* stream);

// Only when Language.Version >= since: "\nWarning in file %s line %d\n" and the
// message on Streams.Output; parsing goes on.
[[gnu::format(printf, 2, 3)]] void scene_warning(double since, const char* format, ...);
// From version 1.5 on: "Found <found> that should be in <statement> statement" under a
// warning header on Streams.Error; parsing goes on.
void misplaced_warning(int found, int statement);

// "Error in %s line %d\n" with the file being read and its 1-based line: the header
// of lexical errors and of the illegal-character report.
void print_lexical_header();
// Errors of the tokenizer itself: "Error in %s line %d\n" with the file being read and
// its 1-based line, the message, then "\n\n".
[[noreturn]] [[gnu::format(printf, 1, 2)]] void lexical_error(const char* format, ...);

}  // namespace zorvex
