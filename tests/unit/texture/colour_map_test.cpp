/*
 * Checks how a colour map is built from a list of entries and how pigments then hold it.
 * Neighbouring entries that repeat each other are merged, while order and sharp edges are kept.
 * Copied pigments point to the same map and picture but own their transforms, and the map is freed
 * when the last pigment holding it goes.
 */
#include "texture/colour_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "texture/pigment.h"

namespace zorvex {
namespace {

TEST(CreateColourMap, MergesOnlyAdjacentEntriesIdenticalInAllFiveNumbers)
{
    const Colour red{1, 0, 0, 0};
    const Colour blue{0, 0, 1, 0};
    struct Case {
        const char* name;
        std::vector<Colour_Map_Entry> read;
        std::vector<Colour_Map_Entry> kept;
    };
    // The five numbers are the position and the four parts of the colour. A run shrinks to one
    // entry, but two colours at 0.4 both stay, since together they form the edge.
    const Case cases[] = {
        {"single entry", {{0.5, red}}, {{0.5, red}}},
        {"identical pair", {{0.5, red}, {0.5, red}}, {{0.5, red}}},
        {"run of three", {{0.5, red}, {0.5, red}, {0.5, red}, {1.0, blue}}, {{0.5, red}, {1.0, blue}}},
        {"same value, new colour: a sharp edge", {{0.4, red}, {0.4, blue}}, {{0.4, red}, {0.4, blue}}},
        {"same colour, new value", {{0.0, red}, {1.0, red}}, {{0.0, red}, {1.0, red}}},
        {"only the filter differs", {{0.5, red}, {0.5, {1, 0, 0, 0.5}}}, {{0.5, red}, {0.5, {1, 0, 0, 0.5}}}},
        {"identical but not adjacent",
         {{0.5, red}, {0.6, blue}, {0.5, red}},
         {{0.5, red}, {0.6, blue}, {0.5, red}}},
    };
    for (const Case& c : cases) {
        auto map = create_colour_map(c.read);
        // Stops the test on a mismatch, because the loop indexes both lists by the same count.
        ASSERT_EQ(map->entries.size(), c.kept.size()) << c.name;
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            const Colour_Map_Entry& got = map->entries[i];
            const Colour_Map_Entry& want = c.kept[i];
            EXPECT_EQ(got.value, want.value) << c.name << " entry " << i;
            EXPECT_EQ(got.colour.red, want.colour.red) << c.name << " entry " << i;
            EXPECT_EQ(got.colour.blue, want.colour.blue) << c.name << " entry " << i;
            EXPECT_EQ(got.colour.filter, want.colour.filter) << c.name << " entry " << i;
        }
    }
}

TEST(ColourMapSharing, PigmentCopiesShareOneMapThatOutlivesTheOriginal)
{
    auto original = create_pigment();
    original->colour_map = create_colour_map({{0.0, {0, 0, 0, 0}}, {1.0, {1, 1, 1, 0}}});
    original->picture = create_picture();
    original->colour = Colour{0.2, 0.4, 0.6, 0.5};
    Transform shift;
    compute_translation_transform(shift, Vector{1.0, 0.0, 0.0});
    transform_pigment(original.get(), shift);
    // Watches the map without owning it, so it does not keep the map alive.
    std::weak_ptr<const Colour_Map> watch = original->colour_map;

    auto first = copy_pigment(original.get());
    auto second = copy_pigment(first.get());
    EXPECT_EQ(first->colour_map, original->colour_map);
    EXPECT_EQ(second->colour_map, original->colour_map);
    EXPECT_EQ(second->picture, original->picture);
    EXPECT_NE(second->transform.get(), original->transform.get());
    ASSERT_TRUE(second->colour.has_value());
    EXPECT_EQ(second->colour->filter, 0.5);

    // A change to a copy's transform does not reach the original.
    transform_pigment(second.get(), shift);
    // The origin moved by the original's transform must land at x = 1; a transform shared with the
    // copy would have been shifted twice and give 2.
    Vector moved;
    transform_point(moved, Vector{}, *original->transform);
    EXPECT_EQ(moved.x, 1.0);

    original.reset();
    first.reset();
    // The second copy alone still holds the map here, and releasing it below is what frees it.
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(second->colour_map->entries.size(), 2u);
    second.reset();
    EXPECT_TRUE(watch.expired());

    // Copying no pigment gives no pigment, so callers may pass null.
    EXPECT_EQ(copy_pigment(nullptr), nullptr);
}

}  // namespace
}  // namespace zorvex
