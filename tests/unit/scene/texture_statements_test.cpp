// The texture, pigment, normal and finish statements read from small scene texts: in
// declare and default statements and as object modifiers, with the older form of the
// texture body, tiles, and the messages of each.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/object_model.h"
#include "scene/declared_values.h"
#include "scene/finish_object.h"
#include "scene/object_statements.h"
#include "scene/parser.h"
#include "scene/scene_statements.h"
#include "texture/textures.h"
#include "unit/scene/parser_test_support.h"

namespace zorvex {
namespace {

// Reads the text, which must be accepted; the pigment declared last.
const Pigment& declared_pigment_of(const std::string& text)
{
    // Only the exit status is checked here. Warnings printed while the text is read do not fail
    // the helper, so a test that cares about them has to call read_statements itself.
    Parse_Result result = read_statements(text);
    EXPECT_EQ(result.status, 0) << text << result.err;
    // Declared values are numbered from 1 in the order of their declarations, so the count is also
    // the number of the last one. The lookup gives null when that value is not a pigment.
    const Pigment* pigment = declared_pigment(declared_count());
    if (pigment == nullptr) {
        ADD_FAILURE() << "no pigment declared last: " << text;
        static const Pigment none;
        return none;
    }
    return *pigment;
}

// Uses EXPECT and not ASSERT, so one wrong component does not hide the others. EXPECT_DOUBLE_EQ
// allows a few units in the last place, which absorbs rounding in the parsed decimals.
void expect_colour(const Colour& actual, const Colour& expected)
{
    EXPECT_DOUBLE_EQ(actual.red, expected.red);
    EXPECT_DOUBLE_EQ(actual.green, expected.green);
    EXPECT_DOUBLE_EQ(actual.blue, expected.blue);
    EXPECT_DOUBLE_EQ(actual.filter, expected.filter);
}

void expect_vector(const Vector& actual, const Vector& expected)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

// The fourth number is the filter, which is 0 in all three colours, so comparing with them also
// checks that no filter was picked up.
const Colour RED{1, 0, 0, 0};
const Colour GREEN{0, 1, 0, 0};
const Colour BLUE{0, 0, 1, 0};

TEST(PigmentStatement, PatternItemsSetTheirTypeAndData)
{
    struct Case {
        const char* body;
        int pattern_type;
    };
    // The table is not one to one: painted3 is expected to give the same type as painted2. An
    // empty body is accepted too and leaves the pigment without a pattern.
    const Case cases[] = {
        {"agate", AGATE_PATTERN},
        {"bozo", BOZO_PATTERN},
        {"granite", GRANITE_PATTERN},
        {"leopard", LEOPARD_PATTERN},
        {"marble", MARBLE_PATTERN},
        {"onion", ONION_PATTERN},
        {"painted1", PAINTED1_PATTERN},
        {"painted2", PAINTED2_PATTERN},
        {"painted3", PAINTED2_PATTERN},
        {"spotted", SPOTTED_PATTERN},
        {"wood", WOOD_PATTERN},
        {"radial", RADIAL_PATTERN},
        // radial lets one more pattern item follow, which replaces it
        {"radial wood", WOOD_PATTERN},
        {"radial radial bozo", BOZO_PATTERN},
        {"", NO_PATTERN},
    };
    for (const Case& c : cases) {
        const Pigment& pigment =
            declared_pigment_of(std::string("#declare P = pigment { ") + c.body + " }\n");
        EXPECT_EQ(pigment.pattern_type, c.pattern_type) << c.body;
        // None of these patterns makes a colour map by itself, unlike checker and hexagon, which
        // are tested further down.
        EXPECT_EQ(pigment.colour_map, nullptr) << c.body;
    }

    const Pigment& gradient = declared_pigment_of("#declare P = pigment { gradient <0, 2, 0> }\n");
    EXPECT_EQ(gradient.pattern_type, GRADIENT_PATTERN);
    // The vector is kept as written: its length stays 2 and is not brought to 1.
    expect_vector(gradient.gradient, {0, 2, 0});

    const Pigment& mandel = declared_pigment_of("#declare P = pigment { mandel 25.9 }\n");
    EXPECT_EQ(mandel.pattern_type, MANDEL_PATTERN);
    // The float is cut to a whole number, not rounded: 25.9 gives 25, where rounding would give
    // 26.
    EXPECT_EQ(mandel.iterations, 25);
}

TEST(PigmentStatement, SolidColourIsAlsoTheQuickColour)
{
    const Colour expected{0.2, 0.4, 0.6, 0.5};
    // Four spellings of one colour: a single vector with the filter in it, a vector followed by
    // filter, the components one by one, and a declared identifier. C is declared in every text,
    // which makes P the second and last declared value, the one the helper returns.
    for (const char* colour : {"colour rgbf <0.2, 0.4, 0.6, 0.5>", "rgb <0.2, 0.4, 0.6> filter 0.5",
                               "red 0.2 green 0.4 blue 0.6 filter 0.5", "C"}) {
        const Pigment& pigment = declared_pigment_of(
            std::string("#declare C = colour rgbf <0.2, 0.4, 0.6, 0.5>\n#declare P = pigment { ") + colour +
            " }\n");
        SCOPED_TRACE(colour);
        EXPECT_EQ(pigment.pattern_type, COLOUR_PATTERN);
        // The colour is optional, so its presence is asserted before it is dereferenced below.
        ASSERT_TRUE(pigment.colour.has_value());
        expect_colour(*pigment.colour, expected);
        // No quick_colour is written in these texts, so the quick colour can only have come from
        // the solid colour.
        expect_colour(pigment.quick_colour, expected);
    }
}

TEST(PigmentStatement, CheckerAndHexagonFillTheirColoursWithDefaults)
{
    // One of the two colours is given. Red fills entry 0 and entry 1 falls back to the default
    // green, so a short list is completed from the place where it stops.
    const Pigment& checker = declared_pigment_of("#declare P = pigment { checker colour red 1 }\n");
    EXPECT_EQ(checker.pattern_type, CHECKER_PATTERN);
    ASSERT_NE(checker.colour_map, nullptr);
    ASSERT_EQ(checker.colour_map->entries.size(), 2u);
    EXPECT_EQ(checker.colour_map->entries[0].value, 0.0);
    expect_colour(checker.colour_map->entries[0].colour, RED);
    EXPECT_EQ(checker.colour_map->entries[1].value, 1.0);
    expect_colour(checker.colour_map->entries[1].colour, GREEN);

    const Pigment& hexagon = declared_pigment_of("#declare P = pigment { hexagon }\n");
    EXPECT_EQ(hexagon.pattern_type, HEXAGON_PATTERN);
    ASSERT_NE(hexagon.colour_map, nullptr);
    ASSERT_EQ(hexagon.colour_map->entries.size(), 3u);
    // With no colour written, all three entries are defaults, in the order blue, green, red.
    const Colour expected[] = {BLUE, GREEN, RED};
    for (int i = 0; i < 3; i++) {
        // The value of an entry is simply its index, 0, 1 and 2, not a position between 0 and 1 as
        // in the written colour maps.
        EXPECT_EQ(hexagon.colour_map->entries[i].value, i);
        expect_colour(hexagon.colour_map->entries[i].colour, expected[i]);
    }
}

TEST(PigmentStatement, Modifiers)
{
    // The values are picked to differ from one another, so a number stored in the wrong field
    // would show up. The text is one pigment body, which also checks that the items can follow
    // each other without separators.
    const Pigment& pigment = declared_pigment_of(
        "#declare P = pigment { agate frequency 2 phase 0.25 lambda 3 omega 0.7 agate_turb 0.4\n"
        "quick_colour red 1 colour_map { [0 colour red 1] [1 colour blue 1] } translate <1, 0, 0> }\n");
    EXPECT_EQ(pigment.pattern_type, AGATE_PATTERN);
    EXPECT_DOUBLE_EQ(pigment.frequency, 2.0);
    EXPECT_DOUBLE_EQ(pigment.phase, 0.25);
    EXPECT_DOUBLE_EQ(pigment.lambda, 3.0);
    EXPECT_DOUBLE_EQ(pigment.omega, 0.7);
    EXPECT_DOUBLE_EQ(pigment.agate_turb, 0.4);
    // Here the quick colour is set by its own keyword, on a pigment whose pattern is not a solid
    // colour.
    expect_colour(pigment.quick_colour, RED);
    ASSERT_NE(pigment.colour_map, nullptr);
    ASSERT_EQ(pigment.colour_map->entries.size(), 2u);
    expect_colour(pigment.colour_map->entries[1].colour, BLUE);
    ASSERT_NE(pigment.transform, nullptr);
    // A translation is stored in the last row of the matrix, so the x offset of 1 is found in row
    // 3, column 0.
    EXPECT_DOUBLE_EQ(pigment.transform->matrix.m[3][0], 1.0);
}

TEST(PatternStatements, OctavesAndTurbulence)
{
    struct Case {
        const char* declaration;
        int octaves;
        Vector turbulence;
        bool flag;
    };
    // Pigments and normals treat octaves differently. A pigment cuts the number to a whole one and
    // holds it between 1 and 10: 0 and -3 become 1, 25 becomes 10 and 7.9 becomes 7. A normal
    // keeps 25 and 0 as they are. Where no octaves are written, both have 6. A single turbulence
    // number is spread over x, y and z, so 0.5 becomes <0.5, 0.5, 0.5>.
    const Case cases[] = {
        {"pigment { bozo octaves 0 }", 1, {0, 0, 0}, false},
        {"pigment { bozo octaves -3 }", 1, {0, 0, 0}, false},
        {"pigment { bozo octaves 25 }", 10, {0, 0, 0}, false},
        {"pigment { bozo octaves 7.9 }", 7, {0, 0, 0}, false},
        {"pigment { bozo turbulence 0 }", 6, {0, 0, 0}, false},
        {"pigment { bozo turbulence 0.5 }", 6, {0.5, 0.5, 0.5}, true},
        {"pigment { bozo turbulence <0, 0.2, 0> }", 6, {0, 0.2, 0}, true},
        // the flag is never cleared
        {"pigment { bozo turbulence 0.5 turbulence 0 }", 6, {0, 0, 0}, true},
        {"normal { bumps 0.5 octaves 25 }", 25, {0, 0, 0}, false},
        {"normal { bumps 0.5 octaves 0 }", 0, {0, 0, 0}, false},
        {"normal { bumps 0.5 turbulence 0.5 }", 6, {0.5, 0.5, 0.5}, true},
        {"normal { bumps 0.5 turbulence 0 }", 6, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Parse_Result result = read_statements(std::string("#declare P = ") + c.declaration + "\n");
        ASSERT_EQ(result.status, 0) << c.declaration << result.err;
        const Pattern* pattern = declared_pigment(1);
        // The one declared value is either a pigment or a normal. The lookup for the wrong type
        // gives null, so the second one is tried, and both results are used through their common
        // base.
        if (pattern == nullptr) pattern = declared_normal(1);
        ASSERT_NE(pattern, nullptr) << c.declaration;
        EXPECT_EQ(pattern->octaves, c.octaves) << c.declaration;
        expect_vector(pattern->turbulence, c.turbulence);
        // One component other than zero is enough to raise the flag, as <0, 0.2, 0> shows. The bit
        // is masked out so that other pattern flags cannot change the result.
        EXPECT_EQ((pattern->pattern_flags & TURBULENCE_FLAG) != 0, c.flag) << c.declaration;
    }
}

TEST(PigmentStatement, WarningsAndTheirVersions)
{
    struct Case {
        const char* text;
        std::string out;  // the scene warnings, on the output stream
    };
    const Case cases[] = {
        {"#declare P = pigment { checker\ncolour_map { [0 colour red 1] } }\n",
         warning_header(2) + "Cannot use color map with this pigment type"},
        {"#declare P = pigment { colour red 1 color_map { [0 colour red 1] } }\n",
         warning_header(1) + "Cannot use color map with this pigment type"},
        {"#version 1.4\n#declare P = pigment { checker colour_map { [0 colour red 1] } }\n", ""},
        {"#declare P = pigment { bozo colour_map { [0 colour red 1] } }\n", ""},
        {"#declare P = pigment { bozo\nagate_turb 0.5 }\n",
         warning_header(2) + "Attempt to use agate_turb on non-agate"},
        {"#version 1.8\n#declare P = pigment { bozo agate_turb 0.5 }\n", ""},
        {"#declare P = pigment { agate agate_turb 0.5 }\n", ""},
        {"default { pigment { bozo agate_turb 0.5 } }\n", ""},
        {"#declare P = pigment { colour_map { [0 colour red 1] }\n}\n",
         warning_header(2) + "Pigment type unspecified or not 1st item"},
        {"#version 1.6\n#declare P = pigment { }\n", ""},
        {"default { pigment { frequency 2 } }\n", ""},
    };
    for (const Case& c : cases) {
        Parse_Result result = read_statements(c.text);
        // A warning does not stop the reading, so every text must still be accepted.
        EXPECT_EQ(result.status, 0) << c.text << result.err;
        // The whole output is compared, so a second or unexpected warning fails the case as much
        // as a missing one.
        EXPECT_EQ(result.out, c.out) << c.text;
    }
}

TEST(NormalStatement, TypesAmountsAndWaveOnlyModifiers)
{
    struct Case {
        const char* type;
        int pattern_type;
    };
    const Case cases[] = {
        {"waves", WAVES_NORMAL},   {"ripples", RIPPLES_NORMAL}, {"wrinkles", WRINKLES_NORMAL},
        {"bumps", BUMPS_NORMAL},   {"dents", DENTS_NORMAL},     {"bumpy1", BUMPY1_NORMAL},
        {"bumpy2", BUMPY2_NORMAL}, {"bumpy3", BUMPY3_NORMAL},
    };
    for (const Case& c : cases) {
        // frequency and phase stand on lines of their own, so that the warnings about them carry
        // different line numbers, 2 and 3, and can be matched to their items.
        const std::string text = std::string("#declare N = normal { ") + c.type +
                                 " 0.75 lambda 3 omega 0.25 rotate <0, 90, 0>\nfrequency 2\nphase 0.5 }\n";
        Parse_Result result = read_statements(text);
        ASSERT_EQ(result.status, 0) << text << result.err;
        const Normal_Pattern* normal = declared_normal(1);
        ASSERT_NE(normal, nullptr) << c.type;
        EXPECT_EQ(normal->pattern_type, c.pattern_type) << c.type;
        // The values are the same for all types. For those that do not use waves, frequency and
        // phase are stored although a warning is given about them.
        EXPECT_DOUBLE_EQ(normal->amount, 0.75);
        EXPECT_DOUBLE_EQ(normal->lambda, 3.0);
        EXPECT_DOUBLE_EQ(normal->omega, 0.25);
        EXPECT_DOUBLE_EQ(normal->frequency, 2.0);
        EXPECT_DOUBLE_EQ(normal->phase, 0.5);
        EXPECT_NE(normal->transform, nullptr);
        // Waves and ripples take frequency and phase silently; the other six types give one
        // warning for each.
        const bool wave = c.pattern_type == WAVES_NORMAL || c.pattern_type == RIPPLES_NORMAL;
        EXPECT_EQ(result.out, wave ? ""
                                   : warning_header(2) + "Cannot use frequency with this normal" +
                                         warning_header(3) + "Cannot use phase with this normal")
            << c.type;
    }
}

TEST(NormalStatement, ATypeIsRequiredOutsideDefault)
{
    Parse_Result result = read_statements("#declare N = normal { frequency 2 }\n");
    EXPECT_EQ(result.status, 1);
    // The body is refused at its first item: frequency cannot stand where the type has to come.
    EXPECT_EQ(result.err, error_header(1) + "normal body expected but frequency found instead.\n");

    // In a default statement a normal may stay without a type, and it then starts every
    // normal statement: one that gives no type of its own is still refused.
    result = read_statements("default { normal { frequency 2 } }\n#declare N = normal { }\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, error_header(2) + "normal body expected but } found instead.\n");

    // This time the default normal does have a type. The declared normal starts from it, so a body
    // that only changes the frequency is complete.
    result = read_statements("default { normal { dents 0.25 } }\n#declare N = normal { frequency 2 }\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // The type and the amount of 0.25 are inherited from the default statement, and only the
    // frequency comes from the declaration.
    EXPECT_EQ(declared_normal(1)->pattern_type, DENTS_NORMAL);
    EXPECT_DOUBLE_EQ(declared_normal(1)->amount, 0.25);
    EXPECT_DOUBLE_EQ(declared_normal(1)->frequency, 2.0);
}

TEST(FinishStatement, EveryItemAndRoughness)
{
    // Each item has its own number, and metallic, which takes none, stands last.
    Parse_Result result = read_statements(
        "#declare F = finish { ambient 0.2 brilliance 2 crand 0.05 diffuse 0.7 ior 1.5 phong 0.9\n"
        "phong_size 60 reflection 0.3 refraction 1 specular 0.8 roughness 0.1 metallic }\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const Finish* finish = declared_finish(1);
    ASSERT_NE(finish, nullptr);
    EXPECT_DOUBLE_EQ(finish->ambient, 0.2);
    EXPECT_DOUBLE_EQ(finish->brilliance, 2.0);
    EXPECT_DOUBLE_EQ(finish->crand, 0.05);
    EXPECT_DOUBLE_EQ(finish->diffuse, 0.7);
    EXPECT_DOUBLE_EQ(finish->ior, 1.5);
    EXPECT_DOUBLE_EQ(finish->phong, 0.9);
    EXPECT_DOUBLE_EQ(finish->phong_size, 60.0);
    EXPECT_DOUBLE_EQ(finish->reflection, 0.3);
    EXPECT_DOUBLE_EQ(finish->refraction, 1.0);
    EXPECT_DOUBLE_EQ(finish->specular, 0.8);
    // The finish stores the reciprocal of the roughness: 0.1 becomes 10.
    EXPECT_DOUBLE_EQ(finish->inverse_roughness, 10.0);
    EXPECT_EQ(finish->metallic, 1);

    // roughness 0 has no reciprocal: it is kept as +inf, never computed as 1/0
    result = read_statements("#declare F = finish { roughness 0 }\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(declared_finish(1)->inverse_roughness, std::numeric_limits<double>::infinity());
    // The infinite value still works as an exponent: 0.5 raised to it is exactly 0, not NaN.
    EXPECT_EQ(std::pow(0.5, declared_finish(1)->inverse_roughness), 0.0);
}

// Reads the text, which must be accepted; the texture list declared last.
const Texture& declared_texture_of(const std::string& text)
{
    Parse_Result result = read_statements(text);
    EXPECT_EQ(result.status, 0) << text << result.err;
    // The texture found is the top layer; the layers under it are reached through next_layer. As
    // with pigments, the last declared value is the one wanted, and null means that it is of
    // another type.
    const Texture* texture = declared_texture(declared_count());
    if (texture == nullptr) {
        ADD_FAILURE() << "no texture declared last: " << text;
        static const Texture none(PLAIN_TEXTURE);
        return none;
    }
    return *texture;
}

TEST(TextureStatement, OldSyntaxItemsReachPigmentNormalAndFinish)
{
    const std::string text =
        "#declare T = texture { bozo turbulence 0.5 octaves 30 ambient 0.3 bumps 0.4 frequency 2\n"
        "color_map { [0 colour red 1] } 0.25 }\n";
    const Texture& texture = declared_texture_of(text);
    ASSERT_EQ(texture.texture_type, PLAIN_TEXTURE);
    EXPECT_EQ(texture.pigment->pattern_type, BOZO_PATTERN);
    expect_vector(texture.pigment->turbulence, {0.5, 0.5, 0.5});
    // The 30 octaves go to the pigment, since they come before bumps, and are cut to the pigment
    // limit of 10. A normal would have kept 30.
    EXPECT_EQ(texture.pigment->octaves, 10);
    ASSERT_NE(texture.pigment->colour_map, nullptr);
    // frequency belongs to the normal pattern here, not to the pigment
    EXPECT_DOUBLE_EQ(texture.pigment->frequency, 1.0);
    ASSERT_NE(texture.normal_pattern, nullptr);
    EXPECT_EQ(texture.normal_pattern->pattern_type, BUMPS_NORMAL);
    EXPECT_DOUBLE_EQ(texture.normal_pattern->amount, 0.4);
    EXPECT_DOUBLE_EQ(texture.normal_pattern->frequency, 2.0);
    EXPECT_DOUBLE_EQ(texture.finish->ambient, 0.3);
    // a bare float is the finish's crand
    EXPECT_DOUBLE_EQ(texture.finish->crand, 0.25);

    // The text is read a second time because the helper returns the texture and drops the printed
    // messages.
    Parse_Result result = read_statements(text);
    auto found = [](int line, const char* keyword, const char* statement) {
        return warning_header(line) + "Found " + keyword + " that should be in " + statement + " statement";
    };
    // The order of the parts is the order of the items in the text. turbulence and octaves have no
    // message of their own here. The line end at the close is the one the tokenizer prints at the
    // end of the file.
    EXPECT_EQ(result.err, found(1, "bozo", "pigment") + found(1, "ambient", "finish") +
                              found(1, "bumps", "normal") + found(1, "frequency", "normal") +
                              found(2, "color_map", "pigment") + "\n");
    // frequency is reported twice, on different streams: on the error stream as misplaced, and
    // here because bumps is not one of the wave types.
    EXPECT_EQ(result.out, warning_header(1) + "Cannot use frequency with this normal" + warning_header(2) +
                              "Should use crand keyword in finish statement.");

    // Below version 1.5 the older form is read silently. (The error stream gets only the line
    // end the tokenizer prints at the end of the file.)
    result = read_statements("#version 1.4\n" + text);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "\n");
    EXPECT_EQ(result.out, "");
}

TEST(TextureStatement, BareFloatAloneSetsCrand)
{
    // The default pigment is a solid colour, so the texture already has a pigment type and a body
    // holding nothing but a float is accepted.
    const Texture& texture =
        declared_texture_of("default { pigment { colour red 1 } }\n#declare T = texture { 0.3 }\n");
    EXPECT_DOUBLE_EQ(texture.finish->crand, 0.3);
    Parse_Result result =
        read_statements("default { pigment { colour red 1 } }\n#declare T = texture { 0.3 }\n");
    EXPECT_EQ(result.out, warning_header(2) + "Should use crand keyword in finish statement.");
}

TEST(TextureStatement, APigmentTypeIsRequiredFromVersion15OutsideDefault)
{
    Parse_Result result = read_statements("#declare T = texture { finish { phong 1 } }\n");
    EXPECT_EQ(result.status, 1);
    // The error names the closing brace: the missing type is noticed when the body ends, after the
    // finish statement has been read.
    EXPECT_EQ(result.err, error_header(1) + "pigment identifier expected but } found instead.\n");

    // Either of two things lifts the rule: a version below 1.5, or standing inside a default
    // statement.
    for (const char* text : {"#version 1.4\n#declare T = texture { finish { phong 1 } }\n",
                             "default { texture { finish { phong 1 } } }\n"}) {
        result = read_statements(text);
        EXPECT_EQ(result.status, 0) << text << result.err;
    }
}

TEST(TextureStatement, IdentifiersAreCopiedNotShared)
{
    // The names are numbered in this order, P as 1 to U as 5, and the lookups below depend on it.
    // Inserting a declaration means renumbering them.
    const std::string declarations =
        "#declare P = pigment { bozo }\n"
        "#declare N = normal { bumps 0.5 }\n"
        "#declare F = finish { phong 1 }\n"
        "#declare T = texture { P N F scale 2 finish { ambient 0.5 } }\n"
        "#declare U = texture { T translate <1, 0, 0> pigment { frequency 3 } }\n";
    Parse_Result result = read_statements(declarations);
    ASSERT_EQ(result.status, 0) << result.err;
    const Pigment* p = declared_pigment(1);
    const Normal_Pattern* n = declared_normal(2);
    const Finish* f = declared_finish(3);
    const Texture* t = declared_texture(4);
    const Texture* u = declared_texture(5);
    // All five pointers are checked at once, because the tests after this line dereference each of
    // them.
    ASSERT_TRUE(p && n && f && t && u);
    // The declared parts keep their values: the texture changed its copies.
    EXPECT_EQ(p->transform, nullptr);
    EXPECT_EQ(n->transform, nullptr);
    // 0.1 is the ambient value of a finish that does not set it. The 0.5 written in T must not
    // show up here.
    EXPECT_DOUBLE_EQ(f->ambient, 0.1);
    // Comparing addresses shows that T holds a pigment of its own; equal values alone would not
    // tell a copy from a shared object.
    EXPECT_NE(t->pigment.get(), p);
    EXPECT_EQ(t->pigment->pattern_type, BOZO_PATTERN);
    EXPECT_EQ(t->normal_pattern->pattern_type, BUMPS_NORMAL);
    EXPECT_DOUBLE_EQ(t->finish->phong, 1.0);
    EXPECT_DOUBLE_EQ(t->finish->ambient, 0.5);
    ASSERT_NE(t->pigment->transform, nullptr);
    EXPECT_DOUBLE_EQ(t->pigment->transform->matrix.m[0][0], 2.0);
    // The translation belongs to U. Had U shared the pigment of T, a 1 would stand here.
    EXPECT_DOUBLE_EQ(t->pigment->transform->matrix.m[3][0], 0.0);
    EXPECT_DOUBLE_EQ(t->pigment->frequency, 1.0);
    // U started from a copy of T.
    EXPECT_NE(u->pigment.get(), t->pigment.get());
    EXPECT_DOUBLE_EQ(u->pigment->transform->matrix.m[3][0], 1.0);
    // A pigment statement after an identifier goes on from the copied pigment: the frequency
    // changes to 3, while the translation checked above is still there.
    EXPECT_DOUBLE_EQ(u->pigment->frequency, 3.0);

    // An object's texture modifiers change copies too.
    result = read_statements(declarations +
                             "#declare S = sphere { <0, 0, 0>, 1 texture { T } pigment { P scale 4 } }\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // The values are looked up again after the second read, since the pointers taken above belong
    // to the first one.
    EXPECT_DOUBLE_EQ(declared_texture(4)->pigment->transform->matrix.m[0][0], 2.0);
    EXPECT_EQ(declared_pigment(1)->transform, nullptr);
    const Object* sphere = declared_object(6);
    ASSERT_NE(sphere, nullptr);
    // The scale is 4 and not 8: the pigment statement starts again from P, which has no transform,
    // so the scale of 2 in T does not multiply it.
    EXPECT_DOUBLE_EQ(sphere->texture->pigment->transform->matrix.m[0][0], 4.0);
}

TEST(TextureStatement, TextureIdentifierInsideTheBodyOverwrites)
{
    const std::string text =
        "#version 1.0\n#declare T = texture { pigment { bozo } }\n"
        "#declare U = texture { pigment { wood }\nT finish { phong 1 } }\n";
    const Texture& u = declared_texture_of(text);
    EXPECT_EQ(u.pigment->pattern_type, BOZO_PATTERN);
    EXPECT_DOUBLE_EQ(u.finish->phong, 1.0);
    // The warning is given at every version.
    EXPECT_EQ(read_statements(text).out,
              warning_header(4) + "Texture identifier overwriting previous values.");
}

TEST(TextureStatement, DeclaredTexturesStackAndTilesTakeTheLastAsTop)
{
    // The textures are written from the bottom up: bozo first, marble last. The last one becomes
    // the top layer and next_layer leads back down to the first, where the chain ends in null.
    const Texture& layered = declared_texture_of(
        "#declare T = texture { pigment { bozo } } texture { pigment { wood } } texture { pigment { marble } "
        "}\n");
    EXPECT_EQ(layered.pigment->pattern_type, MARBLE_PATTERN);
    ASSERT_NE(layered.next_layer, nullptr);
    EXPECT_EQ(layered.next_layer->pigment->pattern_type, WOOD_PATTERN);
    ASSERT_NE(layered.next_layer->next_layer, nullptr);
    EXPECT_EQ(layered.next_layer->next_layer->pigment->pattern_type, BOZO_PATTERN);
    EXPECT_EQ(layered.next_layer->next_layer->next_layer, nullptr);

    // Each tile holds a layer list of its own, built by the same rule: wood lies over bozo in the
    // first tile, and marble is alone in the second. The scale follows the tiles block, so it
    // applies to the finished whole.
    const Texture& tiles = declared_texture_of(
        "#declare T = texture { tiles { texture { pigment { bozo } } texture { pigment { wood } }\n"
        "tile2 texture { pigment { marble } } } scale 2 }\n");
    ASSERT_EQ(tiles.texture_type, TILES_TEXTURE);
    ASSERT_NE(tiles.tile1, nullptr);
    EXPECT_EQ(tiles.tile1->pigment->pattern_type, WOOD_PATTERN);
    ASSERT_NE(tiles.tile1->next_layer, nullptr);
    EXPECT_EQ(tiles.tile1->next_layer->pigment->pattern_type, BOZO_PATTERN);
    ASSERT_NE(tiles.tile2, nullptr);
    EXPECT_EQ(tiles.tile2->pigment->pattern_type, MARBLE_PATTERN);
    EXPECT_EQ(tiles.tile2->next_layer, nullptr);
    // The scale reaches the tiles and the textures of both lists.
    ASSERT_NE(tiles.transform, nullptr);
    EXPECT_DOUBLE_EQ(tiles.transform->matrix.m[0][0], 2.0);
    // The bottom layer of the first tile is checked on purpose: it shows that the scale goes down
    // the chain and does not stop at the top layer.
    EXPECT_DOUBLE_EQ(tiles.tile1->next_layer->pigment->transform->matrix.m[0][0], 2.0);
    EXPECT_DOUBLE_EQ(tiles.tile2->pigment->transform->matrix.m[0][0], 2.0);
}

TEST(TextureStatement, Errors)
{
    struct Case {
        const char* text;
        int line;
        std::string message;
    };
    // A body ends at the first item it does not know, so a misplaced item is reported as a missing
    // close brace together with the token found. After a pigment statement the texture body no
    // longer takes agate_turb, radial or a pigment identifier. In the transform case T is still
    // undeclared, because its own declaration has not ended yet. Two-line texts check that the
    // line of the error is named and not that of the first declaration.
    const Case cases[] = {
        {"#declare T = texture { tiles { texture { pigment { bozo } } } }\n", 1,
         "tile2 expected but } found instead.\n"},
        {"#declare T = texture { tiles { tile2 texture { pigment { bozo } } } }\n", 1,
         "texture expected but tile2 found instead.\n"},
        {"#declare T = texture { tiles { texture { pigment { bozo } } tile2 } }\n", 1,
         "texture expected but } found instead.\n"},
        {"#declare P = pigment { bozo marble }\n", 1, "No matching } in pigment, marble found instead.\n"},
        {"#declare P = pigment { bozo ambient 1 }\n", 1,
         "No matching } in pigment, ambient found instead.\n"},
        {"#declare N = normal { bumps 1 ambient 1 }\n", 1,
         "No matching } in normal, ambient found instead.\n"},
        {"#declare F = finish { phong 1 bozo }\n", 1, "No matching } in finish, bozo found instead.\n"},
        {"#declare T = texture { pigment { bozo } agate_turb 1 }\n", 1,
         "No matching } in texture, agate_turb found instead.\n"},
        {"#declare T = texture { pigment { bozo } radial }\n", 1,
         "No matching } in texture, radial found instead.\n"},
        {"#declare P = pigment { bozo }\n#declare T = texture { pigment { bozo } P }\n", 2,
         "No matching } in texture, pigment identifier found instead.\n"},
        {"#declare P = pigment { bozo }\n#declare P = finish { }\n", 2,
         "Attempted to redefine pigment identifier as finish identifier"},
        {"#declare T = texture { pigment { bozo } transform T }\n", 1,
         "transform identifier expected but undeclared identifier 'T' found instead.\n"},
        {"default { texture { tiles { texture { pigment { bozo } } tile2 texture { pigment { bozo } } } } "
         "}\n",
         1, "Default texture cannot be material map or tiles"},
        {"#declare T = texture { pigment { bozo } } texture { pigment { wood } }\ndefault { texture { T } "
         "}\n",
         2, "Default texture cannot be layered"},
    };
    for (const Case& c : cases) {
        Parse_Result result = read_statements(c.text);
        EXPECT_EQ(result.status, 1) << c.text;
        // Comparing the full text also shows that no warning came before the error on this stream.
        EXPECT_EQ(result.err, error_header(c.line) + c.message) << c.text;
    }

    // In a texture body the image map is first reported as belonging in a pigment.
    Parse_Result result = read_statements("#declare T = texture { image_map { pot \"m.gif\" } }\n");
    EXPECT_EQ(result.status, 1);
    // The misplaced warning and the error share the error stream, so the warning must stand first.
    // The body is then read as an image map, and it is the file type that ends the reading.
    EXPECT_EQ(result.err, warning_header(1) + "Found image_map that should be in pigment statement" +
                              error_header(1) + "File type not supported here");
}

TEST(DefaultStatement, ReplacesPartsOfTheDefaultTexture)
{
    // The two default statements add up: the second one names only the finish, so the colour and
    // the bumps set by the first stay in force.
    const Texture& texture = declared_texture_of(
        "default { pigment { colour red 1 } finish { ambient 0.3 } normal { bumps 0.2 } }\n"
        "default { finish { phong 0.5 } }\n"
        "#declare T = texture { finish { diffuse 0.9 } }\n");
    EXPECT_EQ(texture.pigment->pattern_type, COLOUR_PATTERN);
    expect_colour(*texture.pigment->colour, RED);
    // Each finish statement starts from the default texture's finish.
    EXPECT_DOUBLE_EQ(texture.finish->ambient, 0.3);
    // The phong value comes from the second default statement and the ambient value above from the
    // first, so the second finish was built on the first and did not start over.
    EXPECT_DOUBLE_EQ(texture.finish->phong, 0.5);
    EXPECT_DOUBLE_EQ(texture.finish->diffuse, 0.9);
    ASSERT_NE(texture.normal_pattern, nullptr);
    EXPECT_EQ(texture.normal_pattern->pattern_type, BUMPS_NORMAL);
    // The default texture itself is a copy: the texture's finish is not its finish.
    EXPECT_DOUBLE_EQ(Parser.Default_Texture->finish->diffuse, 0.6);

    // A texture inside the default statement sets the default as a whole. The declared body can
    // then be empty, because the wood pigment gives it the type it needs.
    const Texture& whole = declared_texture_of(
        "default { texture { pigment { wood } finish { ambient 0.4 } } }\n#declare T = texture { }\n");
    EXPECT_EQ(whole.pigment->pattern_type, WOOD_PATTERN);
    EXPECT_DOUBLE_EQ(whole.finish->ambient, 0.4);
    // The bumps of the text read before must not be found here.
    EXPECT_EQ(whole.normal_pattern, nullptr);
}

// The declared object of the last name, finished as a top-level object.
std::unique_ptr<Object> finished_object(const std::string& text)
{
    Parse_Result result = read_statements(text);
    EXPECT_EQ(result.status, 0) << text << result.err;
    const Object* declared = declared_object(declared_count());
    if (declared == nullptr) {
        ADD_FAILURE() << "no object declared last: " << text;
        return nullptr;
    }
    // The declared object is copied before it is finished, so finishing works on the copy and the
    // declared one stays as the parser left it. The caller owns the result.
    std::unique_ptr<Object> object = copy_object(declared);
    finish_object(*object, nullptr);
    return object;
}

TEST(ObjectTextures, ModifiersChangeTheTopLayer)
{
    // A pigment without a texture statement changes a copy of the default texture.
    std::unique_ptr<Object> plain = finished_object(
        "default { finish { ambient 0.3 } }\n#declare S = sphere { <0, 0, 0>, 1 pigment { bozo } }\n");
    ASSERT_NE(plain, nullptr);
    // A pigment alone is enough to mark the object as textured; no texture statement is needed.
    EXPECT_TRUE(plain->type_flags & TEXTURED_FLAG);
    EXPECT_EQ(plain->texture->pigment->pattern_type, BOZO_PATTERN);
    EXPECT_DOUBLE_EQ(plain->texture->finish->ambient, 0.3);
    EXPECT_EQ(plain->texture->next_layer, nullptr);
    // The bozo went into a copy: the default texture still has no pattern.
    EXPECT_EQ(Parser.Default_Texture->pigment->pattern_type, NO_PATTERN);

    // Texture statements go on top of the layers before them; a pigment on a tiles
    // layer gets a new plain layer on top.
    std::unique_ptr<Object> layered = finished_object(
        "#declare S = sphere { <0, 0, 0>, 1 texture { pigment { wood } }\n"
        "texture { tiles { texture { pigment { bozo } } tile2 texture { pigment { bozo } } } }\n"
        "finish { phong 1 } }\n");
    ASSERT_NE(layered, nullptr);
    const Texture* top = layered->texture.get();
    // Two texture statements give three layers: the finish after the tiles cannot be put on them,
    // so it gets a plain layer of its own. From the top the order is plain, tiles, wood.
    EXPECT_EQ(top->texture_type, PLAIN_TEXTURE);
    EXPECT_DOUBLE_EQ(top->finish->phong, 1.0);
    ASSERT_NE(top->next_layer, nullptr);
    EXPECT_EQ(top->next_layer->texture_type, TILES_TEXTURE);
    ASSERT_NE(top->next_layer->next_layer, nullptr);
    EXPECT_EQ(top->next_layer->next_layer->pigment->pattern_type, WOOD_PATTERN);
}

TEST(ObjectTextures, APlainTopLayerWithANormalLightsBothSides)
{
    struct Case {
        const char* modifiers;
        bool both_sides;
    };
    // What counts is the top layer of the object itself. A normal given on its own or inside a
    // plain texture sets the flag. One inside a tile does not, because the top layer is then the
    // tiles texture. An object without modifiers is left unset too.
    const Case cases[] = {
        {"normal { bumps 0.5 }", true},
        {"texture { pigment { bozo } normal { ripples 0.5 } }", true},
        {"pigment { bozo }", false},
        {"", false},
        {"texture { tiles { texture { pigment { bozo } normal { bumps 1 } } tile2 texture { pigment { bozo } "
         "} } }",
         false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Object> sphere =
            finished_object(std::string("#declare S = sphere { <0, 0, 0>, 1 ") + c.modifiers + " }\n");
        ASSERT_NE(sphere, nullptr);
        // The masked bit is turned into a bool before the comparison, since its numeric value need
        // not be 1.
        EXPECT_EQ((sphere->type_flags & BOTH_SIDES_LIT_FLAG) != 0, c.both_sides) << c.modifiers;
    }
}

}  // namespace
}  // namespace zorvex
