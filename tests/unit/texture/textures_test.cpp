/*
 * Checks operations on whole textures: choosing a tile or material for a point, copying,
 * transforming, post-processing and stacking layers. The helpers build small textures that carry a
 * marker number in the finish, and the tests read it back to see which layer they got. A texture
 * is a linked list of layers, top first, and a layer may hold further textures as its two tiles or
 * its materials. The tests therefore follow an operation down both the list and these branches,
 * and check which objects are shared and which are separate.
 */
#include "texture/textures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "texture/image_mapping.h"
#include "unit/texture/test_pictures.h"

namespace zorvex {
namespace {

// A plain layer whose pigment carries a colour map and a picture, with a normal pattern
// and a finish; the marker goes into the finish so layers can be told apart.
std::shared_ptr<Texture> plain_layer(double marker, const std::shared_ptr<const Colour_Map>& map = nullptr,
                                     const std::shared_ptr<Picture>& picture = nullptr)
{
    // The pigment is left without a pattern type, because the tests that use these layers look at
    // identity, transforms and the marker, not at colours.
    auto layer = create_plain_texture();
    layer->pigment = create_pigment();
    layer->pigment->colour_map = map;
    layer->pigment->picture = picture;
    layer->normal_pattern = create_normal_pattern();
    layer->finish = create_finish();
    layer->finish->ambient = marker;
    return layer;
}

std::shared_ptr<Texture> tiles_of(double marker1, double marker2)
{
    auto tiles = create_tiles_texture();
    tiles->tile1 = plain_layer(marker1);
    tiles->tile2 = plain_layer(marker2);
    return tiles;
}

// The x offset a pattern's transform applies to a point at the origin.
double moved_x(const Pattern& pattern)
{
    // The pattern must already have a transform, since it is dereferenced without a check. For a
    // translation the image of the origin is the offset itself.
    Vector p;
    transform_point(p, Vector{}, *pattern.transform);
    return p.x;
}

TEST(SignedFloor, IsOneBelowTheFloorForNegativeWholeNumbers)
{
    struct Case {
        double x;
        double expected;
    };
    // The results fit cutting towards zero and then taking 1 off for negative numbers: -2.5 goes
    // to -2 and on to -3, but -1.0 goes to -1 and on to -2, one lower than the true floor.
    const Case cases[] = {{2.0, 2.0}, {1.5, 1.0}, {0.0, 0.0}, {-0.5, -1.0}, {-1.0, -2.0}, {-2.5, -3.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(signed_floor(c.x), c.expected) << "x = " << c.x;
    }
}

TEST(SelectTile, ChoosesByCellParityWithTheSmallShift)
{
    auto tiles = tiles_of(1.0, 2.0);
    struct Case {
        Vector point;
        const Texture* expected;
    };
    // An even sum of cell numbers selects tile2 and an odd one tile1: (1.5, 1.5, 0.5) has the sum
    // 2. The shift is 0.001. It matters at -1.0, which without it would be floored to -2, an even
    // cell, and select the other tile.
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, tiles->tile2.get()},
        {{1.5, 0.5, 0.5}, tiles->tile1.get()},
        {{-0.5, 0.5, 0.5}, tiles->tile1.get()},     // -0.499 lies in cell -1
        {{-0.0005, 0.5, 0.5}, tiles->tile2.get()},  // shifted into cell 0
        {{1.5, 1.5, 0.5}, tiles->tile2.get()},
        {{-1.0, 0.5, 0.5}, tiles->tile1.get()},   // -0.999 lies in cell -1
        {{1e300, 0.5, 0.5}, tiles->tile2.get()},  // far away: no integer overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(select_tile(c.point, *tiles), c.expected)
            << "point " << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST(SelectTile, TranslatingMovesTheCheckerboardAndBothTileLists)
{
    auto tiles = tiles_of(1.0, 2.0);
    // The checkerboard moves with the texture: x = 1.5 is read at 0.5, cell 0, and x = 0.5 at
    // -0.5, cell -1. The two choices are thus the reverse of those before the move.
    translate_texture(tiles.get(), Vector{1.0, 0.0, 0.0});
    EXPECT_EQ(select_tile({1.5, 0.5, 0.5}, *tiles), tiles->tile2.get());
    EXPECT_EQ(select_tile({0.5, 0.5, 0.5}, *tiles), tiles->tile1.get());
    // The tiles' own patterns must move by the same amount as the board, otherwise they would
    // slide within their cells.
    EXPECT_DOUBLE_EQ(moved_x(*tiles->tile1->pigment), 1.0);
    EXPECT_DOUBLE_EQ(moved_x(*tiles->tile2->pigment), 1.0);
    EXPECT_DOUBLE_EQ(moved_x(*tiles->tile2->normal_pattern), 1.0);
}

TEST(SelectMaterial, IndexBeyondTheCountWrapsAndTheCountSelectsTheLast)
{
    auto material = create_material_texture();
    for (double marker : {10.0, 11.0, 12.0}) {
        material->materials.push_back(plain_layer(marker));
    }
    struct Case {
        int index;
        double expected_marker;
    };
    // With three materials, 4 gives 4 mod 3 = 1 and 6 gives 0. Only an index equal to the count is
    // special: 3 selects the last material, where the plain remainder 0 would select the first.
    // Negative indices select the first.
    const Case cases[] = {{0, 10.0}, {1, 11.0}, {2, 12.0}, {3, 12.0},
                          {4, 11.0}, {6, 10.0}, {7, 11.0}, {-1, 10.0}};
    for (const Case& c : cases) {
        const Texture* chosen = select_material_by_index(*material, c.index);
        // Stops before the next line would dereference a null pointer.
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->finish->ambient, c.expected_marker) << "index " << c.index;
    }
    // With no materials there is nothing to wrap around, and the result is null.
    EXPECT_EQ(select_material_by_index(*create_material_texture(), 5), nullptr);
}

// Three materials over a 4 x 1 picture: the palette index of the pixel under the point,
// or for a true-colour picture its red x 255, chooses; points off a once picture take the
// first material.
TEST(SelectMaterial, ThePixelUnderThePointChooses)
{
    auto material = create_material_texture();
    for (double marker : {10.0, 11.0, 12.0}) {
        material->materials.push_back(plain_layer(marker));
    }
    const int indices[4] = {2, 0, 7, 3};
    // The palette has 8 entries so that 7 is still a valid index, though it is larger than the
    // number of materials.
    auto by_index = palette_picture(4, 1, 8, [&](int column, int) { return indices[column]; });
    // red 2/255, 0, 7/255 and 3/255 as true colour
    auto by_red = true_colour_picture(4, 1, [&](int column, int) {
        // Green and blue are 200 in every pixel. If either took part in the choice, the results
        // would differ from those of the palette picture.
        return Test_Rgb{static_cast<std::uint8_t>(indices[column]), 200, 200};
    });
    struct Case {
        double x;
        double expected_marker;
    };
    // Column 0 holds 2, column 1 holds 0, column 2 holds 7 (7 mod 3 = 1), column 3 holds
    // 3, the count, which selects the last.
    const Case cases[] = {{0.125, 12.0}, {0.375, 10.0}, {0.625, 11.0}, {0.875, 12.0}, {1.375, 10.0}};
    for (const auto& picture : {by_index, by_red}) {
        material->picture = picture;
        for (const Case& c : cases) {
            EXPECT_EQ(select_material({c.x, 0.5, 0.0}, *material)->finish->ambient, c.expected_marker)
                << "x " << c.x << (has_palette(*picture) ? " palette" : " true colour");
        }
        // This changes the shared picture, so once is still set when by_index is used again below.
        // The point there has to fall inside the picture, and 0.375 - 0.25 = 0.125 does.
        picture->once = 1;
        EXPECT_EQ(select_material({1.375, 0.5, 0.0}, *material), material->materials[0].get());
    }
    // In the map's own space: moved right by a quarter, x = 0.375 reads column 0.
    translate_texture(material.get(), Vector{0.25, 0.0, 0.0});
    material->picture = by_index;
    EXPECT_EQ(select_material({0.375, 0.5, 0.0}, *material)->finish->ambient, 12.0);
}

// A texture list of three layers, one of each kind, sharing one colour map and picture.
struct Three_Kinds : ::testing::Test {
    // Held by the fixture and by two layers, the top one and the first material. A test that wants
    // to see the map released has to let go of this pointer too.
    std::shared_ptr<const Colour_Map> map = create_colour_map({{0.0, {1, 0, 0, 0}}, {1.0, {0, 0, 1, 0}}});
    std::shared_ptr<Picture> picture = create_picture();
    std::shared_ptr<Texture> list;

    void SetUp() override
    {
        auto material = create_material_texture();
        material->picture = picture;
        material->materials.push_back(plain_layer(20.0, map));
        material->materials.push_back(plain_layer(21.0));
        // The layers are put on one after another, so the first ends up at the bottom: the
        // finished list is plain, tiles, material.
        put_texture_on_top(list, material);
        put_texture_on_top(list, tiles_of(30.0, 31.0));
        put_texture_on_top(list, plain_layer(40.0, map, picture));
        // Done last, so that one call reaches all three layers. It also gives the patterns
        // transforms, which the copy test needs in order to compare the original's with the
        // copy's.
        rotate_texture(list.get(), Vector{0.0, 90.0, 0.0});
    }
};

TEST_F(Three_Kinds, CopyIsIndependentAndSharesOnlyColourMapsAndPictures)
{
    auto copy = copy_texture(list.get());
    ASSERT_NE(copy, nullptr);

    const Texture* top = copy.get();
    EXPECT_NE(top, list.get());
    EXPECT_EQ(top->texture_type, PLAIN_TEXTURE);
    // Different addresses show that the copy has its own pigment, normal pattern and finish. The
    // marker below shows that the contents came along.
    EXPECT_NE(top->pigment.get(), list->pigment.get());
    EXPECT_NE(top->pigment->transform.get(), list->pigment->transform.get());
    EXPECT_NE(top->normal_pattern.get(), list->normal_pattern.get());
    EXPECT_NE(top->finish.get(), list->finish.get());
    EXPECT_EQ(top->finish->ambient, 40.0);
    // Here equal addresses are wanted: the colour map and the picture are shared and not
    // duplicated.
    EXPECT_EQ(top->pigment->colour_map, map);
    EXPECT_EQ(top->pigment->picture, picture);

    const Texture* tiles = top->next_layer.get();
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->texture_type, TILES_TEXTURE);
    EXPECT_NE(tiles->transform.get(), list->next_layer->transform.get());
    EXPECT_NE(tiles->tile1.get(), list->next_layer->tile1.get());
    EXPECT_EQ(tiles->tile1->finish->ambient, 30.0);
    EXPECT_EQ(tiles->tile2->finish->ambient, 31.0);

    const Texture* material = tiles->next_layer.get();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->texture_type, MATERIAL_TEXTURE);
    // The copied list must end where the original ends.
    EXPECT_EQ(material->next_layer, nullptr);
    ASSERT_EQ(material->material_count(), 2);
    EXPECT_NE(material->materials[0].get(), list->next_layer->next_layer->materials[0].get());
    EXPECT_EQ(material->materials[0]->finish->ambient, 20.0);
    EXPECT_EQ(material->materials[0]->pigment->colour_map, map);
    EXPECT_EQ(material->materials[1]->finish->ambient, 21.0);
    EXPECT_EQ(material->picture, picture);
    EXPECT_NE(material->transform.get(), nullptr);

    // Changing the copy leaves the original alone.
    Vector before;
    // The point is transformed before and after the copy is moved. If the two lists shared a
    // transform, the move by 5 would show up in the second result.
    transform_point(before, Vector{1.0, 0.0, 0.0}, *list->pigment->transform);
    translate_texture(copy.get(), Vector{5.0, 0.0, 0.0});
    Vector after;
    transform_point(after, Vector{1.0, 0.0, 0.0}, *list->pigment->transform);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.z, after.z);
}

TEST_F(Three_Kinds, TransformReachesEveryPatternOfEveryKind)
{
    // Every pattern and layer transform holds exactly the rotation of SetUp.
    Transform rotation;
    // The same rotation worked out alone. A layer rotated twice, or not at all, would take the
    // sample point somewhere else; the exact comparison leaves no room for a second rounding
    // either.
    compute_rotation_transform(rotation, Vector{0.0, 90.0, 0.0});
    Vector expected;
    transform_point(expected, Vector{1.0, 2.0, 3.0}, rotation);
    auto holds_rotation = [&](const Transform* t) {
        // A failed ASSERT leaves only this lambda, so the checks on the other layers still run.
        ASSERT_NE(t, nullptr);
        Vector p;
        transform_point(p, Vector{1.0, 2.0, 3.0}, *t);
        EXPECT_EQ(p.x, expected.x);
        EXPECT_EQ(p.y, expected.y);
        EXPECT_EQ(p.z, expected.z);
    };
    holds_rotation(list->pigment->transform.get());
    holds_rotation(list->normal_pattern->transform.get());
    EXPECT_EQ(list->transform, nullptr);  // a plain layer keeps no transform of its own
    const Texture& tiles = *list->next_layer;
    holds_rotation(tiles.transform.get());
    holds_rotation(tiles.tile1->pigment->transform.get());
    holds_rotation(tiles.tile2->normal_pattern->transform.get());
    const Texture& material = *tiles.next_layer;
    holds_rotation(material.transform.get());
    holds_rotation(material.materials[1]->pigment->transform.get());
}

TEST_F(Three_Kinds, ColourMapLivesUntilItsLastUserIsGone)
{
    // A weak pointer watches the map without keeping it alive. The fixture's own pointer is
    // dropped next, which leaves the layers as the only owners.
    std::weak_ptr<const Colour_Map> watch = map;
    map.reset();
    auto copy = copy_texture(list.get());
    list.reset();
    EXPECT_FALSE(watch.expired());
    // The original list is gone, and the copy alone now keeps the map. The pointer from lock()
    // ends with this statement, so it does not hold the map past the next reset.
    EXPECT_EQ(copy->pigment->colour_map, watch.lock());
    copy.reset();
    EXPECT_TRUE(watch.expired());
}

// A plain layer with a pigment of the type and, when normal_type is not -1, a normal
// pattern of that type.
std::shared_ptr<Texture> layer_of(int pigment_type, int normal_type = -1)
{
    auto layer = create_plain_texture();
    layer->pigment = create_pigment();
    layer->pigment->pattern_type = pigment_type;
    // Type 0 is allowed on purpose: it makes a normal pattern that has no type, which
    // post-processing refuses. Only a negative number means no normal pattern at all.
    if (normal_type >= 0) {
        layer->normal_pattern = create_normal_pattern();
        layer->normal_pattern->pattern_type = normal_type;
    }
    return layer;
}

TEST(PostProcessTexture, ReachesEveryLayerTileAndMaterial)
{
    auto tiles = create_tiles_texture();
    tiles->tile1 = layer_of(BOZO_PATTERN);
    tiles->tile2 = layer_of(NO_PATTERN);
    auto material = create_material_texture();
    material->materials.push_back(layer_of(GRADIENT_PATTERN));
    material->materials.push_back(layer_of(NO_PATTERN, BUMPS_NORMAL));
    // tiles and material keep pointing at their own layers while list moves on to the new top, so
    // the checks below can reach them directly.
    std::shared_ptr<Texture> list = material;
    put_texture_on_top(list, tiles);
    put_texture_on_top(list, layer_of(NO_PATTERN, WAVES_NORMAL));

    Post_Process_Report report = post_process_texture(list.get());
    EXPECT_EQ(report.error, nullptr);
    // One in the top layer, one in tile2 and one in the second material: the count adds up over
    // the list and its branches.
    EXPECT_EQ(report.untyped_pigments, 3);
    EXPECT_EQ(list->pigment->pattern_type, COLOUR_PATTERN);
    EXPECT_TRUE(list->normal_pattern->pattern_flags & POST_PROCESSED_FLAG);
    EXPECT_EQ(tiles->tile1->pigment->colour_map, Default_Colour_Maps.Bozo);
    EXPECT_EQ(tiles->tile2->pigment->pattern_type, COLOUR_PATTERN);
    EXPECT_EQ(material->materials[0]->pigment->colour_map, Default_Colour_Maps.Black_White);
    EXPECT_TRUE(material->materials[1]->normal_pattern->pattern_flags & POST_PROCESSED_FLAG);
    // A list post-processed again (children sharing their parent's) reports nothing new.
    report = post_process_texture(list.get());
    EXPECT_EQ(report.untyped_pigments, 0);
    // An empty list is valid and gives no error, unlike a layer without a pigment.
    EXPECT_EQ(post_process_texture(nullptr).error, nullptr);
}

TEST(PostProcessTexture, StopsAtTheFirstFault)
{
    struct Case {
        const char* name;
        std::shared_ptr<Texture> list;
        const Texture* untouched;  // a layer after the fault, whose pigment keeps no type
        int untyped;
        const char* error;
    };
    // The first layer is processed and counted, the second stops the run, and the third must stay
    // as it was.
    auto missing = layer_of(NO_PATTERN);
    auto after_missing = layer_of(NO_PATTERN);
    missing->next_layer = create_plain_texture();  // no pigment at all
    missing->next_layer->next_layer = after_missing;

    auto no_normal = layer_of(NO_PATTERN, 0);  // the pigment is done before the normal
    auto after_no_normal = layer_of(NO_PATTERN);
    no_normal->next_layer = after_no_normal;

    // The fault lies in tile1, whose pigment has a type, so the count stays 0. tile2 comes after
    // it and must not be reached.
    auto tiles = create_tiles_texture();
    tiles->tile1 = layer_of(BOZO_PATTERN, 0);
    tiles->tile2 = layer_of(NO_PATTERN);

    const Case cases[] = {
        {"missing pigment", missing, after_missing.get(), 1, "Missing pigment"},
        {"normal without a type", no_normal, after_no_normal.get(), 1, "No normal type given"},
        {"in the first tile list", tiles, tiles->tile2.get(), 0, "No normal type given"},
    };
    for (const Case& c : cases) {
        const Post_Process_Report report = post_process_texture(c.list.get());
        EXPECT_STREQ(report.error, c.error) << c.name;
        EXPECT_EQ(report.untyped_pigments, c.untyped) << c.name;
        // The missing type is the trace to look for: had the run gone on, this pigment would have
        // been made a solid colour.
        EXPECT_EQ(c.untouched->pigment->pattern_type, NO_PATTERN) << c.name;
    }
}

TEST(PutTextureOnTop, LinksBelowTheNewLayersWithoutCopyingTheOldList)
{
    std::shared_ptr<Texture> parent = plain_layer(1.0);
    std::shared_ptr<Texture> child = parent;  // a child sharing its parent's very list
    // A third handle on the old layer, kept because parent is about to change and the checks need
    // something to compare with.
    std::shared_ptr<Texture> old_list = parent;

    auto layers = plain_layer(3.0);
    // Two new layers at once: the old list has to be attached below the last of them, not below
    // the first, or the layer marked 2.0 would be lost.
    layers->next_layer = plain_layer(2.0);
    put_texture_on_top(parent, layers);

    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->finish->ambient, 3.0);
    EXPECT_EQ(parent->next_layer->finish->ambient, 2.0);
    EXPECT_EQ(parent->next_layer->next_layer, old_list);
    EXPECT_EQ(child, old_list);
    // Linking changed only the new layers. The child still has its single layer and sees nothing
    // of what was put on its parent.
    EXPECT_EQ(child->next_layer, nullptr);

    // With nothing to put on, the list stays the same object.
    put_texture_on_top(child, nullptr);
    EXPECT_EQ(child, old_list);
}

TEST(TextureList, LongLayerListsAreCopiedAndReleasedWithoutDeepRecursion)
{
    // Each layer owns the next one. If copying or releasing recursed once per layer, a chain this
    // long could use up the stack.
    constexpr int LAYERS = 100000;
    std::shared_ptr<Texture> list;
    for (int i = 0; i < LAYERS; ++i) {
        put_texture_on_top(list, create_plain_texture());
    }
    auto copy = copy_texture(list.get());
    int count = 0;
    // Walks with plain pointers, so no ownership changes while counting.
    for (const Texture* layer = copy.get(); layer != nullptr; layer = layer->next_layer.get()) {
        ++count;
    }
    EXPECT_EQ(count, LAYERS);
    // There is no expectation to check here: the test passes if both chains are released without a
    // crash.
    list.reset();
    copy.reset();
    EXPECT_EQ(copy_texture(nullptr), nullptr);
}

}  // namespace
}  // namespace zorvex
