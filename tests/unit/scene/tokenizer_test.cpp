// The tokenizer over small scene texts: numbers, words, comments, strings, include files,
// case modes, symbol limits, progress dots and every lexical error message.
#include "scene/tokenizer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "scene/reserved_words.h"
#include "scene/symbol_table.h"
#include "unit/control/stream_capture.h"

namespace zorvex {
namespace {

// Passed to every open_scene_stream call here, and repeated literally as "test.zorv" in the
// expected error texts, so both must change together.
constexpr const char* SCENE_NAME = "test.zorv";

// One token as text: its kind's name, with the text of strings and identifiers and the
// value of numbers, so a whole token stream compares as one string.
std::string describe_token()
{
    // Seventeen significant digits identify a double exactly, so a change in the last bit of a
    // parsed number changes the text: .3 prints as 0.29999999999999999. The longest such text is
    // about 24 characters and fits the buffer.
    char value[64];
    switch (Token.Kind) {
        case FLOAT_TOKEN:
            std::snprintf(value, sizeof value, "%.17g", Token.Value);
            return value;
        case STRING_TOKEN:
            return "\"" + std::string(Token.Text) + "\"";
        // The symbol number follows the name, so a test can tell a reused symbol from a new one
        // even when the spelling differs, as in id:Ball#1 id:ball#1.
        case IDENTIFIER_TOKEN:
            return "id:" + std::string(Token.Text) + "#" + std::to_string(Token.Symbol);
        default:
            return token_name(Token.Kind);
    }
}

// On a fatal error, tokens and lines still hold everything read before it, which several tests
// compare along with the message.
struct Tokenize_Result {
    std::string tokens;  // described tokens separated by spaces, End of File excluded
    std::string lines;   // the 1-based line of each token, separated by spaces
    std::string err;
    int status = 0;  // the status of a fatal error, 0 when the text ended normally
};

// Reads the text (any bytes, NUL included) as the scene file up to End of File.
Tokenize_Result tokenize(const std::string& text)
{
    // Declared outside the try block so that tokens gathered before a Program_Exit survive it.
    Tokenize_Result result;
    Stream_Capture err(Streams.Error);
    std::FILE* stream = std::tmpfile();
    // Written by length rather than as a C string, because the text may contain NUL bytes. The
    // rewind lets the tokenizer read from the first byte.
    std::fwrite(text.data(), 1, text.size(), stream);
    std::rewind(stream);
    try {
        open_scene_stream(stream, SCENE_NAME);
        // Token is one global record that next_token overwrites, so each token must be described
        // before the next call.
        for (next_token(); Token.Kind != END_OF_FILE_TOKEN; next_token()) {
            result.tokens += (result.tokens.empty() ? "" : " ") + describe_token();
            // Token.Line counts from 0; the added 1 gives the line numbering used in the messages.
            result.lines += (result.lines.empty() ? "" : " ") + std::to_string(Token.Line + 1);
        }
    } catch (const Program_Exit& exit) {
        result.status = exit.status;
    }
    // Runs after a normal end and after a fatal error alike, so the next call starts with no scene
    // open. Symbol numbers also start again at 1 with each text, which is why the cases of a table
    // do not affect each other.
    close_scene_file();
    result.err = err.text();
    return result;
}

// Options is global. Resetting it on both sides keeps a changed symbol limit, case mode or library
// path from reaching another test, in whatever order they run.
class TokenizerTest : public ::testing::Test {
   protected:
    void SetUp() override { Options = Options_Record{}; }
    void TearDown() override { Options = Options_Record{}; }
};

TEST_F(TokenizerTest, ReadsTokenStreams)
{
    struct Case {
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        {"#declare declare;; ;\n", "declare declare"},
        {".5 1.5.3 12 007\n", "0.5 1.5 0.29999999999999999 12 7"},
        {"1e-3x 2E+2 3e 4.e1 .e\n", "0.001 x 200 3 40 0"},
        {"1e5e 1.5e-\n", "100000 id:e#1 1.5"},
        {"/* a /* b */ more */ sphere // line comment\nplane\n", "sphere plane"},
        {"/**/ /* ** / * */ box /*/ */ cone\n", "box cone"},
        {"a/b /\n", "id:a#1 / id:b#2 /"},
        {"\"a string, with { }\" \"\"\n", "\"a string, with { }\" \"\""},
        {"!$%&'()*+,-:<=>?@[\\]^{|}~`\n", "! $ % & ' ( ) * + , - : < = > ? @ [ \\ ] ^ { | } ~ `"},
        {"colour color colour_map color_map quick_colour use_colour\n",
         "color color color_map color_map quick_color use_color"},
        {"ball _b1 ball b_2 _b1\n", "id:ball#1 id:_b1#2 id:ball#1 id:b_2#3 id:_b1#2"},
        {"sphere{}\n", "sphere { }"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const Tokenize_Result result = tokenize(c.text);
        EXPECT_EQ(result.tokens, c.tokens) << c.text;
        EXPECT_EQ(result.status, 0) << c.text;
        EXPECT_EQ(result.err, "\n") << c.text;  // End of File ends the row of dots
    }
}

// The file is read in blocks of 64 KiB: tokens, comments and the one character of
// look-ahead read the same wherever a block ends among them.
TEST_F(TokenizerTest, TokensAcrossReadBlockEnds)
{
    const std::string text = "a/b 1.5e-3 /* c */ \"s\" 12.25 // x\nbox/ cone\n";
    const std::string tokens = "id:a#1 / id:b#2 0.0015 \"s\" 12.25 box / cone";
    for (std::size_t before = 65536 - text.size(); before <= 65536; ++before) {
        const Tokenize_Result result = tokenize(std::string(before, ' ') + text + text);
        EXPECT_EQ(result.tokens, tokens + " " + tokens) << before;
        EXPECT_EQ(result.lines, "1 1 1 1 1 1 2 2 2 3 3 3 3 3 3 4 4 4") << before;
    }
}

// The longest word and number, one character too many and a number cut by the end of
// the file: accepted or reported the same wherever the block ends inside them.
TEST_F(TokenizerTest, TokenLimitsAcrossReadBlockEnds)
{
    const std::string name39(39, 'n');
    const std::string digits37 = "." + std::string(37, '5');
    struct Case {
        std::string text;
        std::string tokens;  // for a text that is accepted
        std::string err;     // for one that is not
    };
    const Case cases[] = {
        {name39 + "\n", "id:" + name39 + "#1", ""},
        {digits37 + "\n", "0.55555555555555558", ""},
        {name39 + "n\n", "", "Error in test.zorv line 2\nString too long\n\n"},
        {digits37 + "55\n", "", "Error in test.zorv line 2\nString too long\n\n"},
        {"12.5", "", "Error in test.zorv line 2\nUnexpected end of file\n\n"},
        {name39, "", "Error in test.zorv line 2\nUnexpected end of file\n\n"},
    };
    for (const Case& c : cases) {
        for (std::size_t before = 65536 - 2 * c.text.size(); before <= 65536; ++before) {
            const Tokenize_Result result = tokenize(std::string(before - 1, ' ') + "\n" + c.text);
            if (c.err.empty()) {
                EXPECT_EQ(result.tokens, c.tokens) << before;
                EXPECT_EQ(result.lines, "2") << before;
            } else {
                EXPECT_EQ(result.status, EXIT_STATUS_ERROR) << c.text << " " << before;
                EXPECT_EQ(result.err, c.err) << c.text << " " << before;
            }
        }
    }
}

// Numbers convert to the very double strtod gives for their text: short decimals by the
// exact quotient, the rest (more digits, exponents) through the library conversion.
TEST_F(TokenizerTest, NumbersAreTheDoublesStrtodReads)
{
    std::vector<std::string> numbers = {
        "0", "0.1", "0.30000", ".123456789012345", "123456789012345", "999999999999999", "9007199254740993",
        // 16 and 17 digits where the rounded integer
        // divided by the power of ten is one off.
        "9.310715003564377", "0.9327132671577885", "80.406916478528393", "1234567890123456789012",
        "0.0000000000000001", "0.000000000000001", "2.2250738585072014e-308", "1.7976931348623157e308",
        "4.9e-324", "00000000000000.5", "3.14159265358979"};
    // Random decimals of up to 16 digits with the point anywhere, from a fixed seed.
    std::uint64_t state = 12345;
    for (int i = 0; i < 2000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        std::string digits = std::to_string(state >> 11).substr(0, 1 + (state >> 3) % 16);
        digits.insert((state >> 7) % (digits.size() + 1), ".");
        numbers.push_back(digits);
    }
    std::string text;
    for (const std::string& number : numbers) text += number + " ";
    Stream_Capture err(Streams.Error);
    std::FILE* stream = std::tmpfile();
    std::fputs((text + "\n").c_str(), stream);
    std::rewind(stream);
    open_scene_stream(stream, SCENE_NAME);
    for (const std::string& number : numbers) {
        next_token();
        ASSERT_EQ(Token.Kind, FLOAT_TOKEN) << number;
        const double expected = std::strtod(number.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&Token.Value, &expected, sizeof expected), 0) << number;
    }
    next_token();
    EXPECT_EQ(Token.Kind, END_OF_FILE_TOKEN);
    close_scene_file();
}

TEST_F(TokenizerTest, NulAndControlCharactersAreIgnored)
{
    using namespace std::string_literals;
    // The s suffix keeps the length of the literal. As a plain char pointer the text would end at
    // the NUL right after sphere, and the rest would go untested.
    const Tokenize_Result result = tokenize("sphere\0\x1a#\t\r\v\fplane\0\n"s);
    EXPECT_EQ(result.tokens, "sphere plane");
    // A lone newline means that none of these characters was reported as illegal.
    EXPECT_EQ(result.err, "\n");
}

TEST_F(TokenizerTest, CountsLinesThroughCommentsAndSpace)
{
    const Tokenize_Result result = tokenize("a\nb /* one\ntwo /* three\n */\n*/ c // x\n\r\nd \"e\nf\" g\n");
    EXPECT_EQ(result.tokens, "id:a#1 id:b#2 id:c#3 id:d#4 \"e\nf\" id:g#5");
    // Newlines inside a string are taken as they are and not counted.
    EXPECT_EQ(result.lines, "1 2 5 7 7 7");
}

TEST_F(TokenizerTest, ReportsLexicalErrorsWithFileAndLine)
{
    struct Case {
        std::string text;
        std::string err;
    };
    // A word or string may have 39 characters; the cases below add a fortieth to cross the limit.
    const std::string name39(39, 'n');
    const Case cases[] = {
        {"sphere\n/* a /* b */\n", "Error in test.zorv line 3\nNo */ closing comment found\n\n"},
        {"sphere 12", "Error in test.zorv line 1\nUnexpected end of file\n\n"},
        {"\nsphere", "Error in test.zorv line 2\nUnexpected end of file\n\n"},
        {"\"abc\n", "Error in test.zorv line 1\nNo end quote for string\n\n"},
        {name39 + "n\n", "Error in test.zorv line 1\nString too long\n\n"},
        {"\"" + name39 + "n\"\n", "Error in test.zorv line 1\nString too long\n\n"},
        {"." + std::string(38, '5') + "\n", "Error in test.zorv line 1\nString too long\n\n"},
        {"include sphere\n", "Error in test.zorv line 1\nExpecting a string after INCLUDE\n\n\n"},
        {"include\n\n", "Error in test.zorv line 3\nExpecting a string after INCLUDE\n\n\n"},
        {"include \"no_such_file.inc\"\n", "Cannot open include file: no_such_file.inc\n"},
    };
    for (const Case& c : cases) {
        const Tokenize_Result result = tokenize(c.text);
        EXPECT_EQ(result.status, EXIT_STATUS_ERROR) << c.text;
        EXPECT_EQ(result.err, c.err) << c.text;
    }
}

TEST_F(TokenizerTest, LongestTokensAreAccepted)
{
    // The accepting side of the limits in ReportsLexicalErrorsWithFileAndLine. The quotes do not
    // count towards the 39 characters of a string, and a leading dot may be followed by 37 digits.
    const std::string name39(39, 'n');
    EXPECT_EQ(tokenize(name39 + "\n").tokens, "id:" + name39 + "#1");
    EXPECT_EQ(tokenize("\"" + name39 + "\"\n").tokens, "\"" + name39 + "\"");
    EXPECT_EQ(tokenize("." + std::string(37, '5') + "\n").status, 0);
}

TEST_F(TokenizerTest, IllegalCharactersAreReportedAndSkipped)
{
    // Illegal bytes are not fatal: each gets its own report, the status stays 0 and plane is still
    // read. The value is printed as an unsigned byte in two digits, so 0xc8 shows as c8 even where
    // char is signed.
    const Tokenize_Result result = tokenize("sphere\n\xc8\x01 plane\x7f\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.tokens, "sphere plane");
    EXPECT_EQ(result.err,
              "Error in test.zorv line 2\nIllegal character in input file, value is c8\n"
              "Error in test.zorv line 2\nIllegal character in input file, value is 01\n"
              "Error in test.zorv line 2\nIllegal character in input file, value is 7f\n"
              "\n");
}

// The message of one illegal byte on the given line.
std::string illegal_byte(int line, int byte)
{
    // The high four bits choose the first digit and the low four the second: 200 gives 200 >> 4 =
    // 12, a 'c', and 200 & 15 = 8, an '8', hence c8. Small values keep their leading zero, as in
    // 01.
    const char* hex = "0123456789abcdef";
    return "Error in test.zorv line " + std::to_string(line) +
           "\nIllegal character in input file, value is " + hex[byte >> 4] + hex[byte & 15] + "\n";
}

// Every byte value once, in ascending order: NUL, 0x1a and '#' and ';' are skipped, tab
// to carriage return are white space (0x0a ends line 1), the punctuation, digits and
// letters make their tokens, and every other byte is reported and skipped.
TEST_F(TokenizerTest, EveryByteValueIsReportedOrTokenized)
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    std::string control_errors;
    for (int byte = 0x01; byte <= 0x08; ++byte) control_errors += illegal_byte(1, byte);
    for (int byte = 0x0e; byte <= 0x1f; ++byte)
        if (byte != 0x1a) control_errors += illegal_byte(2, byte);

    // Without the double quote: "." reads as the number 0, "/0" is a slash before the
    // digits, and "_" alone is a word.
    std::string unquoted = bytes;
    // Each byte sits at the index equal to its value, so this removes index 34 and leaves the rest
    // in ascending order.
    unquoted.erase(unquoted.find('"'), 1);
    Tokenize_Result result = tokenize(unquoted);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(
        result.tokens,
        "! $ % & ' ( ) * + , - 0 / 123456789 : < = > ? @ id:ABCDEFGHIJKLMNOPQRSTUVWXYZ#1 [ \\ ] ^ id:_#2 ` "
        "id:abcdefghijklmnopqrstuvwxyz#3 { | } ~");
    std::string high_errors;
    for (int byte = 0x7f; byte <= 0xff; ++byte) high_errors += illegal_byte(2, byte);
    EXPECT_EQ(result.err, control_errors + high_errors + "\n");

    // With it, the string from '#' on reaches 40 characters at 'J'.
    result = tokenize(bytes);
    EXPECT_EQ(result.status, EXIT_STATUS_ERROR);
    // Only '!' comes between the space and the double quote, so it is the one token finished
    // before the string overflows. '#' is 35 and 'J' is 74, which makes 74 - 35 + 1 = 40
    // characters. Reading stops there, so no report for the high bytes follows.
    EXPECT_EQ(result.tokens, "!");
    EXPECT_EQ(result.err, control_errors + "Error in test.zorv line 2\nString too long\n\n");
}

TEST_F(TokenizerTest, CaseModes)
{
    struct Case {
        const char* text;
        const char* tokens;
    };
    // With case_sensitive_yes, Sphere is no reserved word and becomes an identifier. With _no,
    // words and identifiers both ignore case, yet a token keeps its own spelling: Ball, ball and
    // BALL are all symbol 1. With _opt, only reserved words ignore case, so Ball and ball stay
    // apart. The mode words yield no token and are recognised in any case, even in the strict
    // mode.
    const Case cases[] = {
        {"Sphere sphere SPHERE\n", "id:Sphere#1 sphere id:SPHERE#2"},
        {"case_sensitive_no Sphere SPHERE Ball ball BALL\n", "sphere sphere id:Ball#1 id:ball#1 id:BALL#1"},
        {"case_sensitive_opt Sphere SPHERE Ball ball Ball\n", "sphere sphere id:Ball#1 id:ball#2 id:Ball#1"},
        {"CASE_SENSITIVE_NO Sphere Case_Sensitive_Yes Sphere\n", "sphere id:Sphere#1"},
        // Symbols made while case mattered are still found, the first one first.
        {"Ball ball case_sensitive_no BALL ball\n", "id:Ball#1 id:ball#2 id:BALL#1 id:ball#1"},
    };
    for (const Case& c : cases) {
        // Set again for each text, so that a mode chosen by one case cannot carry over into the
        // next.
        Options.Case_Sensitivity = CASE_SENSITIVE_YES;
        EXPECT_EQ(tokenize(c.text).tokens, c.tokens) << c.text;
    }
}

TEST_F(TokenizerTest, SymbolLimit)
{
    std::string text;
    // Each line adds one new name and repeats s1, giving 1998 tokens but only 999 symbols. Repeats
    // do not use up the limit, and the count stays short of a second dot.
    for (int i = 1; i <= 999; ++i) text += "s" + std::to_string(i) + " s1\n";
    Tokenize_Result result = tokenize(text);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, ".\n");  // one dot after 1001 tokens, End of File adds "\n"
    // The thousandth distinct name exceeds the default limit. The dot printed earlier stays in
    // front of the message.
    result = tokenize(text + "one_more\n");
    EXPECT_EQ(result.status, EXIT_STATUS_ERROR);
    EXPECT_EQ(result.err, ".\nToo many symbols. Use +ms### option to raise Max_Symbols\n");

    // A limit of 3 admits two distinct names, however often they recur, and refuses the third. A
    // negative limit ends in the error status as well.
    Options.Max_Symbols = 3;
    EXPECT_EQ(tokenize("a b a b\n").status, 0);
    EXPECT_EQ(tokenize("a b c\n").status, EXIT_STATUS_ERROR);
    Options.Max_Symbols = -5;
    EXPECT_EQ(tokenize("sphere a\n").status, EXIT_STATUS_ERROR);
}

TEST_F(TokenizerTest, HugeSymbolTableIsRefusedBeforeAllocating)
{
    // The scene declares no names, so the failure comes from the requested table size alone and
    // not from filling the table.
    Options.Max_Symbols = 2000000000;
    const Tokenize_Result result = tokenize("sphere\n");
    EXPECT_EQ(result.status, EXIT_STATUS_ERROR);
    EXPECT_EQ(result.err,
              "\nError in file test.zorv line 1\nOut of memory.  Cannot allocate symbol table.\n");
}

TEST_F(TokenizerTest, ManySymbolsStayDistinct)
{
    // Well past the initial hash buckets: every name keeps its own number.
    Options.Max_Symbols = 20000;
    std::string text;
    for (int i = 1; i < 10000; ++i) text += "n" + std::to_string(i) + "\n";
    // Looks up early names (n1, n998, n1995 and so on) after all the others were added. Names are
    // numbered in order of first use, so name n998 must still answer 998.
    for (int i = 1; i < 10000; i += 997) text += "n" + std::to_string(i) + "\n";
    const Tokenize_Result result = tokenize(text);
    EXPECT_EQ(result.status, 0);
    // The searched text spans the join between the last new name and the first repeats, so it
    // checks new and found symbols at once.
    EXPECT_NE(result.tokens.find("id:n9999#9999 id:n1#1 id:n998#998"), std::string::npos);
}

TEST_F(TokenizerTest, DeclaredKindClassifiesIdentifiers)
{
    // Read by hand instead of through tokenize, because the symbol's kind has to change between
    // two next_token calls.
    Stream_Capture err(Streams.Error);
    std::FILE* stream = std::tmpfile();
    std::fputs("ball ball ball\n", stream);
    std::rewind(stream);
    open_scene_stream(stream, SCENE_NAME);
    next_token();
    EXPECT_EQ(Token.Kind, IDENTIFIER_TOKEN);
    EXPECT_EQ(Token.Symbol, 1);
    // Affects the following tokens of this symbol: the second ball arrives as FLOAT_ID_TOKEN but
    // keeps number 1.
    set_symbol_kind(Token.Symbol, FLOAT_ID_TOKEN);
    next_token();
    EXPECT_EQ(Token.Kind, FLOAT_ID_TOKEN);
    EXPECT_EQ(Token.Symbol, 1);
    // The next call delivers the second ball again with the same kind, leaving the third ball
    // unread.
    push_back_token();
    next_token();
    EXPECT_EQ(Token.Kind, FLOAT_ID_TOKEN);
    // A later kind replaces the earlier one, so the third ball arrives as OBJECT_ID_TOKEN.
    set_symbol_kind(1, OBJECT_ID_TOKEN);
    next_token();
    EXPECT_EQ(Token.Kind, OBJECT_ID_TOKEN);
    next_token();
    EXPECT_EQ(Token.Kind, END_OF_FILE_TOKEN);
    EXPECT_EQ(Token.At_End, 1);
    EXPECT_LT(Token.Symbol, 0);
    // Reading past the end is allowed and gives End of File again, without a second newline on the
    // error stream.
    next_token();
    EXPECT_EQ(Token.Kind, END_OF_FILE_TOKEN);
    close_scene_file();
    EXPECT_EQ(err.text(), "\n");  // End of File is met once
}

TEST_F(TokenizerTest, ProgressDotsWrapAfterColumn78)
{
    // The first dot is printed at column 10; 69 dots reach column 79 and end the row.
    std::string text;
    // Every brace is one token, so this makes exactly 70 dots, one more than fits in the first
    // row.
    for (int i = 0; i < TOKENS_PER_DOT * 70; ++i) text += "{ ";
    text += "\n";
    const Tokenize_Result result = tokenize(text);
    // The newline after 69 dots is the wrap, the single dot is the seventieth, and the last
    // newline comes from End of File.
    EXPECT_EQ(result.err, std::string(69, '.') + "\n" + "." + "\n");
}

// Files in a scratch directory that is a library path for the test.
class IncludeTest : public TokenizerTest {
   protected:
    void SetUp() override
    {
        // Must come first: it replaces Options with a fresh record and would discard a library
        // path added before it.
        TokenizerTest::SetUp();
        // A writable array, because mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/zorvex_include_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Options.Library_Paths.push_back(dir_);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
        TokenizerTest::TearDown();
    }
    void write(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the tokenizer opens it.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    // n.inc includes n+1.inc up to last.inc, which includes nothing.
    void write_chain(int last)
    {
        for (int i = 1; i <= last; ++i) {
            std::string text = "f" + std::to_string(i) + "\n";
            if (i < last) text += "#include \"" + std::to_string(i + 1) + ".inc\"\n";
            write(std::to_string(i) + ".inc", text + "g" + std::to_string(i) + "\n");
        }
    }
    std::string dir_;
};

TEST_F(IncludeTest, FilesNestedTenDeepAreRead)
{
    write_chain(10);
    Stream_Capture err(Streams.Error);
    // Opened below by its bare name, so the scene file itself is also found through the library
    // path.
    write("scene.zorv", "sphere\ninclude \"1.inc\" plane\n");
    open_scene_file("scene.zorv");
    std::vector<std::string> seen;
    for (next_token(); Token.Kind != END_OF_FILE_TOKEN; next_token()) {
        seen.push_back(describe_token() + "@" + Token.Source_Name + ":" + std::to_string(Token.Line + 1));
    }
    close_scene_file();
    // Two names from each of the ten files, plus sphere and plane from the scene.
    ASSERT_EQ(seen.size(), 22u);
    EXPECT_EQ(seen[0], "sphere@scene.zorv:1");
    EXPECT_EQ(seen[1], "id:f1#1@1.inc:1");
    EXPECT_EQ(seen[10], "id:f10#10@10.inc:1");
    EXPECT_EQ(seen[11], "id:g10#11@10.inc:2");
    EXPECT_EQ(seen[20], "id:g1#20@1.inc:3");
    EXPECT_EQ(seen[21], "plane@scene.zorv:2");
    // Names outlive their files: reports made after closing still name the last one.
    EXPECT_STREQ(Token.Source_Name, "scene.zorv");
    EXPECT_EQ(err.text(), "\n");
}

TEST_F(IncludeTest, EleventhNestedFileStopsTheRun)
{
    write_chain(11);
    const Tokenize_Result result = tokenize("include \"1.inc\"\n");
    EXPECT_EQ(result.status, EXIT_STATUS_ERROR);
    EXPECT_EQ(result.err, "Error in 10.inc line 2\nToo many nested include files\n\n\n");
}

TEST_F(IncludeTest, FileIncludingItselfStopsAtTheDepthLimit)
{
    write("self.inc", "sphere\ninclude \"self.inc\"\n");
    const Tokenize_Result result = tokenize("include \"self.inc\"\n");
    EXPECT_EQ(result.status, EXIT_STATUS_ERROR);
    EXPECT_EQ(result.err, "Error in self.inc line 2\nToo many nested include files\n\n\n");
    // One sphere from each of the ten nested copies, read before the eleventh is refused.
    EXPECT_EQ(result.tokens, "sphere sphere sphere sphere sphere sphere sphere sphere sphere sphere");
}

TEST_F(IncludeTest, IncludeFileEndingInsideAWordStops)
{
    // No newline follows the word, so it runs into the end of the file. The error names the
    // include file, and the word is not joined to what follows in the scene.
    write("cut.inc", "sphere");
    const Tokenize_Result result = tokenize("include \"cut.inc\" plane\n");
    EXPECT_EQ(result.status, EXIT_STATUS_ERROR);
    EXPECT_EQ(result.err, "Error in cut.inc line 1\nUnexpected end of file\n\n");
}

TEST_F(TokenizerTest, MissingSceneFile)
{
    Stream_Capture err(Streams.Error);
    int status = 0;
    try {
        open_scene_file("/nonexistent/dir/scene.zorv");
    } catch (const Program_Exit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, EXIT_STATUS_ERROR);
    // There is no file and line header, since no scene was opened.
    EXPECT_EQ(err.text(), "Cannot open input file\n");
}

// Needs no fixture, because find_reserved_word takes the case rule as an argument instead of
// reading Options.
TEST(ReservedWords, EveryWordIsFoundAndNamed)
{
    // Pins the table size, so adding or removing a word must be matched here.
    EXPECT_EQ(Reserved_Words.size(), 196u);
    for (const Reserved_Word& entry : Reserved_Words) {
        const std::string name = entry.Name;
        // Entries holding other characters, such as punctuation or the "End of File" description,
        // serve only as names for token_name; looking them up as words must give -1.
        const bool is_word =
            name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
        if (is_word) {
            EXPECT_EQ(find_reserved_word(name, false), entry.Kind) << name;
            std::string upper = name;
            // Passing a negative char to toupper is undefined, hence the cast to unsigned char
            // first.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(find_reserved_word(upper, true), entry.Kind) << name;
            if (upper != name) {
                EXPECT_EQ(find_reserved_word(upper, false), -1) << name;
            }
        } else {
            EXPECT_EQ(find_reserved_word(name, true), -1) << name;
        }
    }
    const struct {
        int kind;
        const char* name;
    } names[] = {
        {COLOUR_TOKEN, "color"},
        {COLOUR_MAP_TOKEN, "color_map"},
        {USE_COLOUR_TOKEN, "use_color"},
        {IDENTIFIER_TOKEN, "undeclared identifier"},
        {END_OF_FILE_TOKEN, "End of File"},
        {FLOAT_TOKEN, "float constant"},
        {BACK_SLASH_TOKEN, "\\"},
        {Z_TOKEN, "z"},
        {-1, ""},
        {RESERVED_WORD_COUNT, ""},
    };
    for (const auto& n : names) EXPECT_STREQ(token_name(n.kind), n.name) << n.kind;
    // A word that merely starts with a reserved word does not match, and neither does the empty
    // text.
    EXPECT_EQ(find_reserved_word("spheres", true), -1);
    EXPECT_EQ(find_reserved_word("", true), -1);
}

}  // namespace
}  // namespace zorvex
