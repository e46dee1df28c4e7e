#include "scene/tokenizer.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>

#include "base/library_files.h"
#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "platform/keyboard.h"
#include "scene/reserved_words.h"
#include "scene/scene_errors.h"
#include "scene/scene_language.h"
#include "scene/symbol_table.h"
#include "scene/word_hash.h"

namespace zorvex {

Token_Record Token;

namespace {

// Width of "Parsing..." that precedes the first progress dot, and the widest row.
constexpr int FIRST_DOT_COLUMN = 10;
constexpr int LAST_DOT_COLUMN = 78;

// Ignored wherever a token may start: a leading '#' on a directive has no effect.
constexpr int END_OF_FILE_MARK = 26;

// Bytes read from a file at a time: characters are taken from the block in memory, so a
// large scene costs one read call per block instead of a library call per character.
constexpr std::size_t READ_BLOCK_SIZE = 1 << 16;
// Characters kept in the block ahead of a word or number before it is read in one scan:
// more than the longest one the text buffer takes, so that a scan ends inside the block
// unless the file ends first.
constexpr std::ptrdiff_t TOKEN_LOOKAHEAD = 2 * MAX_TOKEN_TEXT;

struct Include_File_Record {
    std::FILE* Stream = nullptr;
    const char* Name = "";  // one of Opened_Names
    int Line_Number = 0;    // 0-based
    // The block read last; Next is the position of the next character, End one past the
    // last one read, where a NUL stops every scan for word or digit characters. Null
    // while nothing has been read (Next == End).
    std::unique_ptr<char[]> Block{};
    const char* Next = nullptr;
    const char* End = nullptr;
    // The last read came short: the stream holds nothing more.
    bool Drained = false;
};

struct Tokenizer_State_Record {
    // Entry 0 is the scene file, entries 1 to MAX_INCLUDE_DEPTH the nested include files.
    std::array<Include_File_Record, MAX_INCLUDE_DEPTH + 1> Files;
    int Include_Depth = 0;
    int Text_Length = 0;
    int Token_Count = 0;
    int Dot_Count = FIRST_DOT_COLUMN;
    // Every file name opened during the run; the set's nodes never move, so the names
    // handed out as Token.Source_Name stay valid until the program ends.
    std::set<std::string> Opened_Names;
};

Tokenizer_State_Record Tokenizer;

Include_File_Record& current_file()
{
    return Tokenizer.Files[static_cast<std::size_t>(Tokenizer.Include_Depth)];
}

// Moves the characters from Next - kept to End to the front of the block and fills the
// rest from the file; false when nothing new was read. Kept out of line so that
// read_char, the tokenizer's inner step, stays small enough to be inlined.
[[gnu::noinline]] bool fill_block(Include_File_Record& file, std::ptrdiff_t kept)
{
    // Zeroed room after the block's end: a scan copies a whole text buffer's width.
    if (file.Block == nullptr) file.Block = std::make_unique<char[]>(READ_BLOCK_SIZE + 1 + MAX_TOKEN_TEXT);
    char* block = file.Block.get();
    const std::size_t tail = file.Next == nullptr ? 0 : static_cast<std::size_t>(file.End - file.Next + kept);
    if (tail > 0) std::memmove(block, file.Next - kept, tail);
    const std::size_t wanted = READ_BLOCK_SIZE - tail;
    const std::size_t count = std::fread(block + tail, 1, wanted, file.Stream);
    file.Drained = count < wanted;
    file.Next = block + kept;
    file.End = block + tail + count;
    block[tail + count] = '\0';
    return count > 0;
}

bool read_block(Include_File_Record& file)
{
    return fill_block(file, 0);
}

// Makes sure that at least TOKEN_LOOKAHEAD characters follow Next in the block, or that
// the rest of the file is there; the character before Next stays in place before it.
void keep_lookahead(Include_File_Record& file)
{
    if (file.End - file.Next < TOKEN_LOOKAHEAD && !file.Drained) fill_block(file, 1);
}

[[gnu::always_inline]] inline int read_char()
{
    Include_File_Record& file = current_file();
    if (file.Next == file.End && !read_block(file)) return EOF;
    return static_cast<unsigned char>(*file.Next++);
}

// Gives back the character read last: it is still in the block, just before Next.
void unread_char(int c)
{
    if (c != EOF) current_file().Next--;
}

// Character classes by table: one load answers each test of the scanning loops.
enum Character_Class : unsigned char { SPACE = 1, DIGIT = 2, LETTER = 4, WORD = 8 };

constexpr std::array<unsigned char, 256> character_classes()
{
    std::array<unsigned char, 256> classes{};
    // The C library's isspace set in the C locale.
    for (int c = '\t'; c <= '\r'; ++c) classes[static_cast<std::size_t>(c)] = SPACE;
    classes[' '] = SPACE;
    for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = DIGIT | WORD;
    for (int c = 'a'; c <= 'z'; ++c) {
        classes[static_cast<std::size_t>(c)] = LETTER | WORD;
        classes[static_cast<std::size_t>(c - 'a' + 'A')] = LETTER | WORD;
    }
    classes['_'] = WORD;
    return classes;
}
constexpr std::array<unsigned char, 256> CHARACTER_CLASSES = character_classes();

// c is a character (0 to 255) or EOF, which is in no class.
bool has_class(int c, Character_Class wanted)
{
    return static_cast<unsigned>(c) < CHARACTER_CLASSES.size() &&
           (CHARACTER_CLASSES[static_cast<std::size_t>(c)] & wanted) != 0;
}

bool is_digit(int c)
{
    return has_class(c, DIGIT);
}

bool is_letter(int c)
{
    return has_class(c, LETTER);
}

bool is_word_char(int c)
{
    return has_class(c, WORD);
}

bool is_space(int c)
{
    return has_class(c, SPACE);
}

const char* keep_name(const std::string& name)
{
    return Tokenizer.Opened_Names.insert(name).first->c_str();
}

void close_open_files()
{
    for (; Tokenizer.Include_Depth >= 0; --Tokenizer.Include_Depth) {
        Include_File_Record& file = current_file();
        if (file.Stream != nullptr) std::fclose(file.Stream);
        file = Include_File_Record{};
    }
    Tokenizer.Include_Depth = 0;
}

void begin_text()
{
    Tokenizer.Text_Length = 0;
    Token.Text[0] = '\0';
}

void append_text_char(int c)
{
    if (Tokenizer.Text_Length + 1 >= MAX_TOKEN_TEXT) lexical_error("String too long");
    Token.Text[Tokenizer.Text_Length++] = static_cast<char>(c);
    Token.Text[Tokenizer.Text_Length] = '\0';
}

// Skips white space, counting lines; answers the first other character or EOF. Scans the
// block through a local pointer: spaces are most of the characters of a scene.
[[gnu::always_inline]] inline int skip_space()
{
    Include_File_Record& file = current_file();
    for (;;) {
        const char* next = file.Next;
        const char* const end = file.End;
        int lines = 0;
        while (next != end && is_space(static_cast<unsigned char>(*next))) {
            lines += *next == '\n';
            ++next;
        }
        file.Line_Number += lines;
        file.Next = next;
        if (next != end) {
            file.Next++;
            return static_cast<unsigned char>(*next);
        }
        if (!read_block(file)) return EOF;
    }
}

void skip_line_comment()
{
    int c;
    while ((c = read_char()) != EOF && c != '\n') {
    }
    if (c == '\n') current_file().Line_Number++;
}

// Block comments nest: every "/*" inside needs its own "*/".
void skip_block_comment()
{
    int depth = 1;
    while (depth > 0) {
        const int c = read_char();
        if (c == EOF) lexical_error("No */ closing comment found");
        if (c == '\n') {
            current_file().Line_Number++;
        } else if (c == '*' || c == '/') {
            const int next = read_char();
            if (c == '*' && next == '/') {
                depth--;
            } else if (c == '/' && next == '*') {
                depth++;
            } else {
                unread_char(next);
            }
        }
    }
}

// The characters up to the next double quote, as they are (no escapes).
void read_string()
{
    for (;;) {
        const int c = read_char();
        if (c == EOF) lexical_error("No end quote for string");
        if (c == '"') return;
        append_text_char(c);
    }
}

// Sets Token.Value from the number's text. The same conversion as "%lf", without the
// scanf overhead on every number: std::from_chars rounds exactly as strtod does and is
// several times faster; text it does not take whole (out of range, a lone '.') goes to
// strtod, which decides it.
void convert_number_text()
{
    const char* end = Token.Text + Tokenizer.Text_Length;
    const auto [last, error] = std::from_chars(Token.Text, end, Token.Value);
    if (error != std::errc{} || last != end) Token.Value = std::strtod(Token.Text, nullptr);
}

// digits [. digits] [e|E [+|-|digit] digits]; a leading '.' reads as "0.". Reads a
// character at a time: the path for a number that may run to the end of the file or past
// the text buffer, which it reports.
void read_number_characters(int first)
{
    enum class Number_State { INTEGER, FRACTION, EXPONENT_SIGN, EXPONENT_DIGITS };
    Number_State state = Number_State::INTEGER;
    if (first == '.') {
        append_text_char('0');
        state = Number_State::FRACTION;
    }
    append_text_char(first);
    for (;;) {
        const int c = read_char();
        if (c == EOF) lexical_error("Unexpected end of file");
        bool accepted = true;
        switch (state) {
            case Number_State::INTEGER:
                if (c == '.') {
                    state = Number_State::FRACTION;
                } else if (c == 'e' || c == 'E') {
                    state = Number_State::EXPONENT_SIGN;
                } else {
                    accepted = is_digit(c);
                }
                break;
            case Number_State::FRACTION:
                if (c == 'e' || c == 'E') {
                    state = Number_State::EXPONENT_SIGN;
                } else {
                    accepted = is_digit(c);
                }
                break;
            case Number_State::EXPONENT_SIGN:
                accepted = is_digit(c) || c == '+' || c == '-';
                state = Number_State::EXPONENT_DIGITS;
                break;
            case Number_State::EXPONENT_DIGITS:
                accepted = is_digit(c);
                break;
        }
        if (!accepted) {
            unread_char(c);
            break;
        }
        append_text_char(c);
    }
    convert_number_text();
}

// Digits of a number without an exponent that convert exactly by one division: the
// digits as an integer below 2^53 and a power of ten that a double holds exactly, so the
// quotient is the correctly rounded value, the very double from_chars gives.
constexpr int EXACT_DIGITS = 15;
constexpr double EXACT_POWERS_OF_TEN[EXACT_DIGITS + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The same number as read_number_characters, from the character before Next, in one
// scan of the block; false, with nothing consumed, when the number may reach the end of
// the file or overflow the text buffer (read_number_characters then reports it).
bool scan_number(Include_File_Record& file)
{
    keep_lookahead(file);
    const char* const start = file.Next - 1;
    const char* next = start;
    std::uint64_t digits = 0;
    int digit_count = 0;
    int fraction_digits = 0;
    for (; is_digit(*next); ++next, ++digit_count) digits = digits * 10 + static_cast<unsigned>(*next - '0');
    if (*next == '.') {
        for (++next; is_digit(*next); ++next, ++digit_count, ++fraction_digits) {
            digits = digits * 10 + static_cast<unsigned>(*next - '0');
        }
    }
    bool exponent = false;
    if (*next == 'e' || *next == 'E') {
        exponent = true;
        if (is_digit(*++next) || *next == '+' || *next == '-') {
            for (++next; is_digit(*next); ++next) {
            }
        }
    }
    const bool leading_point = *start == '.';
    const auto length = static_cast<int>(next - start) + (leading_point ? 1 : 0);
    if (next == file.End || length >= MAX_TOKEN_TEXT) return false;
    char* text = Token.Text;
    if (leading_point) *text++ = '0';
    std::memcpy(text, start, MAX_TOKEN_TEXT - 1);  // a fixed width copies without a call
    Token.Text[length] = '\0';
    Tokenizer.Text_Length = length;
    file.Next = next;
    if (!exponent && digit_count <= EXACT_DIGITS) {
        Token.Value = static_cast<double>(digits) / EXACT_POWERS_OF_TEN[fraction_digits];
    } else {
        convert_number_text();
    }
    return true;
}

void read_number(int first)
{
    if (!scan_number(current_file())) read_number_characters(first);
}

// Sets Case_Sensitivity when the word is one of the three case directives.
bool read_case_directive(std::string_view word)
{
    struct Case_Directive {
        std::string_view word;
        int mode;
    };
    static constexpr Case_Directive DIRECTIVES[] = {{"case_sensitive_yes", CASE_SENSITIVE_YES},
                                                    {"case_sensitive_no", CASE_SENSITIVE_NO},
                                                    {"case_sensitive_opt", CASE_SENSITIVE_OPT}};
    for (const Case_Directive& directive : DIRECTIVES) {
        if (words_match(word, directive.word, true)) {
            Language.Case_Sensitivity = directive.mode;
            return true;
        }
    }
    return false;
}

// The word that starts with first, a character at a time: the path for a word that may
// run to the end of the file or past the text buffer, which it reports.
void read_word_characters(int first)
{
    append_text_char(first);
    for (;;) {
        const int c = read_char();
        if (c == EOF) lexical_error("Unexpected end of file");
        if (!is_word_char(c)) {
            unread_char(c);
            break;
        }
        append_text_char(c);
    }
}

// The same word from the character before Next, in one scan of the block; false, with
// nothing consumed, when it may reach the end of the file or overflow the text buffer.
bool scan_word(Include_File_Record& file)
{
    keep_lookahead(file);
    const char* const start = file.Next - 1;
    const char* next = file.Next;
    while (is_word_char(static_cast<unsigned char>(*next))) ++next;
    const auto length = static_cast<int>(next - start);
    if (next == file.End || length >= MAX_TOKEN_TEXT) return false;
    std::memcpy(Token.Text, start, MAX_TOKEN_TEXT);  // a fixed width copies without a call
    Token.Text[length] = '\0';
    Tokenizer.Text_Length = length;
    file.Next = next;
    return true;
}

// A keyword's token, or the token of the word's symbol (added when new); -1 for a case
// directive, which makes no token.
int read_word(int first)
{
    if (!scan_word(current_file())) read_word_characters(first);
    const std::string_view word(Token.Text, static_cast<std::size_t>(Tokenizer.Text_Length));
    if (read_case_directive(word)) return -1;

    const int reserved = find_reserved_word(word, Language.Case_Sensitivity != CASE_SENSITIVE_YES);
    if (reserved >= 0) return reserved;

    int symbol = find_symbol(word, Language.Case_Sensitivity == CASE_SENSITIVE_NO);
    if (symbol == 0) {
        if (symbol_count() + 1 >= Options.Max_Symbols) {
            std::fputs("\nToo many symbols. Use +ms### option to raise Max_Symbols\n", Streams.Error);
            end_run(EXIT_STATUS_ERROR);
        }
        symbol = add_symbol(word);
    }
    return FIRST_SYMBOL_TOKEN + symbol;
}

int punctuation_token(int c)
{
    switch (c) {
        case '!':
            return EXCLAMATION_TOKEN;
        case '$':
            return DOLLAR_TOKEN;
        case '%':
            return PERCENT_TOKEN;
        case '&':
            return AMPERSAND_TOKEN;
        case '\'':
            return SINGLE_QUOTE_TOKEN;
        case '(':
            return LEFT_PAREN_TOKEN;
        case ')':
            return RIGHT_PAREN_TOKEN;
        case '*':
            return STAR_TOKEN;
        case '+':
            return PLUS_TOKEN;
        case ',':
            return COMMA_TOKEN;
        case '-':
            return DASH_TOKEN;
        case ':':
            return COLON_TOKEN;
        case '<':
            return LEFT_ANGLE_TOKEN;
        case '=':
            return EQUALS_TOKEN;
        case '>':
            return RIGHT_ANGLE_TOKEN;
        case '?':
            return QUESTION_TOKEN;
        case '@':
            return AT_TOKEN;
        case '[':
            return LEFT_SQUARE_TOKEN;
        case '\\':
            return BACK_SLASH_TOKEN;
        case ']':
            return RIGHT_SQUARE_TOKEN;
        case '^':
            return HAT_TOKEN;
        case '{':
            return LEFT_CURLY_TOKEN;
        case '|':
            return BAR_TOKEN;
        case '}':
            return RIGHT_CURLY_TOKEN;
        case '~':
            return TILDE_TOKEN;
        case '`':
            return BACK_QUOTE_TOKEN;
        default:
            return -1;
    }
}

// Reads the token that starts with c; -1 when the characters make no token.
int read_token(int c)
{
    switch (c) {
        case '\0':
        case END_OF_FILE_MARK:
        case '#':
        case ';':
            return -1;
        case '"':
            read_string();
            return STRING_TOKEN;
        case '/': {
            const int next = read_char();
            if (next == '/') {
                skip_line_comment();
                return -1;
            }
            if (next == '*') {
                skip_block_comment();
                return -1;
            }
            unread_char(next);
            return SLASH_TOKEN;
        }
        default:
            break;
    }
    if (is_digit(c) || c == '.') {
        read_number(c);
        return FLOAT_TOKEN;
    }
    if (is_letter(c) || c == '_') return read_word(c);
    const int punctuation = punctuation_token(c);
    if (punctuation < 0) {
        print_lexical_header();
        std::fprintf(Streams.Error, "Illegal character in input file, value is %02x\n", c);
    }
    return punctuation;
}

// include "name": the file's tokens follow in place of the directive.
void open_include_file()
{
    if (skip_space() != '"') lexical_error("Expecting a string after INCLUDE\n");
    begin_text();
    read_string();
    if (Tokenizer.Include_Depth >= MAX_INCLUDE_DEPTH) lexical_error("Too many nested include files\n");
    std::FILE* stream = open_library_file(Token.Text);
    if (stream == nullptr) {
        std::fprintf(Streams.Error, "Cannot open include file: %s\n", Token.Text);
        end_run(EXIT_STATUS_ERROR);
    }
    Tokenizer.Include_Depth++;
    current_file() = Include_File_Record{stream, keep_name(Token.Text), 0};
}

void close_include_file()
{
    std::fclose(current_file().Stream);
    current_file() = Include_File_Record{};
    Tokenizer.Include_Depth--;
}

void set_token(int kind)
{
    Token.Kind = kind;
    Token.Line = current_file().Line_Number;
    Token.Source_Name = current_file().Name;
    Token.Symbol = kind - FIRST_SYMBOL_TOKEN;
    if (kind >= FIRST_SYMBOL_TOKEN) Token.Kind = symbol_kind(Token.Symbol);
}

// Polls for a stop key and prints a progress dot every TOKENS_PER_DOT tokens.
void count_token()
{
    if (++Tokenizer.Token_Count < TOKENS_PER_DOT) return;
    Tokenizer.Token_Count = 0;
    check_stop();
    std::fputc('.', Streams.Error);
    std::fflush(Streams.Error);
    if (++Tokenizer.Dot_Count > LAST_DOT_COLUMN) {
        std::fputc('\n', Streams.Error);
        Tokenizer.Dot_Count = 0;
    }
}

}  // namespace

void open_scene_file(const std::string& name)
{
    std::FILE* stream = open_library_file(name);
    if (stream == nullptr) {
        std::fputs("Cannot open input file\n", Streams.Error);
        end_run(EXIT_STATUS_ERROR);
    }
    open_scene_stream(stream, name);
}

void open_scene_stream(std::FILE* stream, const std::string& name)
{
    close_open_files();
    Tokenizer.Files[0] = Include_File_Record{stream, keep_name(name), 0};
    Token = Token_Record{};
    Language = {Options.Case_Sensitivity, Options.Language_Version};
    // A failure to make the table is reported at the scene file's first line.
    Token.Source_Name = Tokenizer.Files[0].Name;
    if (Options.Max_Symbols > MAX_SYMBOL_TABLE_SIZE) out_of_memory("symbol table");
    clear_symbol_table();
    Tokenizer.Token_Count = 0;
    Tokenizer.Dot_Count = FIRST_DOT_COLUMN;
}

void close_scene_file()
{
    release_symbol_table();
    close_open_files();
}

void next_token()
{
    if (Token.Pushed_Back) {
        Token.Pushed_Back = 0;
        return;
    }
    if (Token.At_End) return;
    for (;;) {
        const int c = skip_space();
        begin_text();
        if (c == EOF) {
            if (Tokenizer.Include_Depth > 0) {
                close_include_file();
                continue;
            }
            set_token(END_OF_FILE_TOKEN);
            Token.At_End = 1;
            std::fputc('\n', Streams.Error);
            return;
        }
        const int kind = read_token(c);
        if (kind < 0) continue;
        if (kind == INCLUDE_TOKEN) {
            open_include_file();
            continue;
        }
        set_token(kind);
        count_token();
        return;
    }
}

void push_back_token()
{
    Token.Pushed_Back = 1;
}

const char* current_file_name()
{
    return current_file().Name;
}

int current_file_line()
{
    return current_file().Line_Number;
}

}  // namespace zorvex
