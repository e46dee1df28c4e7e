// The tokenizer: reads the scene file and its include files in large blocks and makes one
// token at a time current in Token. It skips white space and comments, follows include
// directives, counts lines for messages and classifies identifiers through the symbol
// table (symbol_table.h).
#pragma once

#include <cstdio>
#include <string>

namespace zorvex {

// Positions of the text buffer a token may use, its terminating NUL included: at most
// 39 characters per identifier, string or number.
constexpr int MAX_TOKEN_TEXT = 40;
// Include files nested inside the scene file.
constexpr int MAX_INCLUDE_DEPTH = 10;
// Tokens between two calls of check_stop (platform/keyboard.h) and progress dots.
constexpr int TOKENS_PER_DOT = 1001;

struct Token_Record {
    // Token number (reserved_words.h); for an identifier the identifier token of its
    // declared kind, or IDENTIFIER_TOKEN ("undeclared identifier").
    int Kind = 0;
    // 0-based line of the file in which the token ends; reports print Line + 1.
    int Line = 0;
    // The token's characters: the word of a keyword or identifier, a string's
    // contents, the digits of a number; empty for punctuation and End of File.
    char Text[MAX_TOKEN_TEXT + 1] = {};
    // The value of a float constant.
    double Value = 0.0;
    // Symbol number of an identifier (Kind - FIRST_SYMBOL_TOKEN before classifying);
    // negative for other tokens. Declared values are looked up by this number in the
    // parser's declared-value table.
    int Symbol = 0;
    // 1: the next next_token() leaves this token in place.
    int Pushed_Back = 0;
    // 1: the end of the scene file was reached; every further token is End of File.
    int At_End = 0;
    // Name of the file the token came from. Every name the tokenizer opens is kept for
    // the whole run, so this stays valid after the file is closed (reports raised while
    // rendering still name the last file and line).
    const char* Source_Name = "";
};

extern Token_Record Token;

// Opens the scene file through open_library_file ("Cannot open input file" and status 1
// when it cannot be opened), makes it the outermost file, prepares a symbol table for
// Options.Max_Symbols symbols and clears the token record.
void open_scene_file(const std::string& name);
// The same with a stream already open (tests feed text this way); the tokenizer owns
// the stream from here on and closes it.
void open_scene_stream(std::FILE* stream, const std::string& name);
// Frees the symbol table and closes every file still open.
void close_scene_file();

// Makes the next token current.
void next_token();
// The following next_token() returns the current token again (one token of look-ahead).
void push_back_token();

// The file being read and its 0-based line, for lexical errors.
const char* current_file_name();
int current_file_line();

}  // namespace zorvex
