// Object statements read from small scene texts: shapes, modifiers, bounds and clips,
// declared objects and transforms, and how finished objects reach the frame.
#include "scene/object_statements.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "base/report_streams.h"
#include "base/statistics.h"
#include "geometry/plane.h"
#include "geometry/sphere.h"
#include "render/frame.h"
#include "render/light_source.h"
#include "scene/finish_object.h"
#include "scene/parser.h"
#include "scene/tokenizer.h"
#include "texture/textures.h"
#include "unit/control/stream_capture.h"

namespace zorvex {
namespace {

// Writes each scene text to a temporary file, runs the parser over it and then examines the global
// Frame or the captured streams. A test calls parse when the scene must succeed, which leaves the
// frame filled, or parse_error when it must stop, which empties the frame again. Options, Frame
// and Parser outlive a single test, so SetUp resets the options and close_text empties the frame's
// lists. The last tests skip the scene text and hand object trees built in code straight to
// add_to_frame and finish_object.
class ObjectStatements : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // A fresh record undoes what an earlier test changed, such as Use_Bounding_Slabs, which
        // decides whether unions dissolve.
        Options = Options_Record{};
        char name[] = "/tmp/zorvex_objects_XXXXXX";
        // mkstemp overwrites the X characters in place, so the name has to be a writable array.
        // The file exists from here on; its descriptor is not needed, because open_text reopens it
        // by name.
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        scene_name_ = name;
    }
    void TearDown() override
    {
        close_text();
        std::remove(scene_name_.c_str());
    }

    void open_text(const std::string& text)
    {
        // Makes it possible to open several texts in one test. It also destroys the objects of the
        // previous text, so pointers taken from the frame must not be used after the next open.
        close_text();
        std::FILE* file = std::fopen(scene_name_.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
        open_scene_file(scene_name_.c_str());
        // Set only once open_scene_file has returned, so that close_text closes just what was
        // opened.
        open_ = true;
    }
    void close_text()
    {
        // The guard allows repeated calls, as when TearDown follows parse_error. The frame below
        // is emptied even with no file open, since some tests fill it without a scene.
        if (open_) {
            close_scene_file();
            open_ = false;
        }
        // A light stands in both lists and is owned by the object list, so the light list goes
        // first and never names a destroyed light.
        Frame.Light_Sources.clear();
        Frame.Objects.clear();
    }

    // Parses a whole scene; the frame then holds its objects and errors_ what the
    // error stream got.
    void parse(const std::string& text)
    {
        // Captures before the text is opened, so that messages from opening are caught too. It
        // takes the stream over from quiet_errors_ for the length of this call.
        Stream_Capture errors(Streams.Error);
        open_text(text);
        try {
            parse_scene();
        } catch (const Program_Exit&) {
            // A stopped parse becomes a test failure showing the parser's message, but the call
            // still returns normally and the caller's own checks run on whatever the frame holds.
            ADD_FAILURE() << "scene stopped: " << errors.text();
        }
        // Copied into the member because the capture ends with this function. The scene file stays
        // open and the frame filled until the next open_text, close_text or TearDown.
        errors_ = errors.text();
    }

    // Parses a scene that must stop with an error; answers what the error stream got.
    std::string parse_error(const std::string& text)
    {
        Stream_Capture errors(Streams.Error);
        open_text(text);
        try {
            parse_scene();
            // Reached only if parse_scene returns. The failure is recorded without leaving the
            // function, so the text is still closed.
            ADD_FAILURE() << "no error for: " << text;
        } catch (const Program_Exit& stop) {
            EXPECT_EQ(stop.status, 1);
        }
        // Drops objects that were finished before the error, so the next case starts with an empty
        // frame.
        close_text();
        return errors.text();
    }

    std::string header(int line) const
    {
        return "\nError in file " + scene_name_ + " line " + std::to_string(line) + "\n";
    }

    // The frame's list in list order (the vector holds it back to front).
    static std::vector<Object*> frame_list()
    {
        // The pointers are borrowed and hold only until the frame is cleared. A text with objects
        // A, B, C is answered as C, B, A.
        std::vector<Object*> list;
        for (auto it = Frame.Objects.rbegin(); it != Frame.Objects.rend(); ++it) {
            list.push_back(it->get());
        }
        return list;
    }

    // Keeps progress dots and warnings out of the test log; tests that read a stream
    // capture it again for themselves.
    Stream_Capture quiet_errors_{Streams.Error};
    // As members, the two captures last from before SetUp until after TearDown.
    Stream_Capture quiet_output_{Streams.Output};
    std::string scene_name_;
    std::string errors_;
    bool open_ = false;
};

// Answers null for another shape or an empty pointer, so a test can assert the kind of object
// before reading its fields. The frame or list keeps ownership.
Sphere* as_sphere(const std::unique_ptr<Object>& object)
{
    return dynamic_cast<Sphere*>(object.get());
}

// EXPECT_DOUBLE_EQ tolerates four units in the last place and takes -0.0 as equal to 0.0, so a
// zero component may carry either sign.
void expect_vector(const Vector& actual, const Vector& expected)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

// The low corner is the centre minus the absolute radius, <1, 2, 3> - 2 = <-1, 0, 1>, and the size
// is twice that radius, 4. For radius -2 the box must be the same as for 2; using the sign would
// turn it inside out, with low corner 2 and size -4.
TEST_F(ObjectStatements, SphereTakesCentreRadiusAndAnExtentOfItsAbsoluteRadius)
{
    parse("sphere { <1, 2, 3>, 2 }\nsphere { <0, 0, 0>, -2 }\n");
    ASSERT_EQ(Frame.Objects.size(), 2u);
    Sphere* first = as_sphere(Frame.Objects[0]);
    ASSERT_NE(first, nullptr);
    expect_vector(first->center, {1, 2, 3});
    EXPECT_DOUBLE_EQ(first->radius, 2.0);
    expect_vector(first->extent_low, {-1, 0, 1});
    expect_vector(first->extent_size, {4, 4, 4});
    Sphere* negative = as_sphere(Frame.Objects[1]);
    ASSERT_NE(negative, nullptr);
    expect_vector(negative->extent_low, {-2, -2, -2});
    expect_vector(negative->extent_size, {4, 4, 4});
}

// The square of 1e200 would be 1e400, beyond the range of a double, and that of 1e-200 underflows
// to 0, so a plain square root of the sum would give infinity or zero. The distance is only
// negated: with normal <0, 2, 0> it is still -3, not -1.5.
TEST_F(ObjectStatements, PlaneNormalIsNormalisedAndDistanceNegated)
{
    // Normals whose squared length overflows or vanishes still give their direction.
    for (const char* normal : {"<0, 2, 0>", "<0, 1e200, 0>", "<0, 1e-200, 0>"}) {
        SCOPED_TRACE(normal);
        parse(std::string("plane { ") + normal + ", 3 }\n");
        ASSERT_EQ(Frame.Objects.size(), 1u);
        auto* plane = dynamic_cast<Plane*>(Frame.Objects[0].get());
        ASSERT_NE(plane, nullptr);
        expect_vector(plane->normal_vector, {0, 1, 0});
        EXPECT_DOUBLE_EQ(plane->distance, -3.0);
        close_text();
    }
}

// The line counts from 1 within the scene text; the message is what must directly follow the error
// header.
struct Error_Case {
    const char* scene;
    int line;
    const char* message;
};

TEST_F(ObjectStatements, BadStatementsStopWithTheirMessages)
{
    // The two-line scenes place the offending item on the second line, which shows that the
    // reported line is that of the item and not of the statement's start. 1e400 does not fit a
    // double, so it fails as a number before the plane's normal is judged.
    const std::vector<Error_Case> cases = {
        {"sphere { <0, 0, 0>, 1 sturm }", 1, "Cannot use STRUM here"},
        {"plane { y, 0 smooth }", 1, "Cannot use SMOOTH here"},
        {"sphere { <0, 0, 0>, 1 water_level 1 }", 1, "Cannot use WATER_LEVEL here"},
        {"sphere { <0, 0, 0>, 1\nlight_source { <0, 0, 0> colour rgb <1, 1, 1> } }", 2,
         "Light source must be defined using new syntax"},
        {"plane { <0, 0, 0>, 1 }", 1, "Plane normal must have a non-zero length"},
        {"plane { <1e400, 0, 0>, 1 }", 1, "Float value out of range"},
        {"object { }", 1, "object expected but } found instead.\n"},
        {"sphere { <0, 0, 0>, 1 transform x }", 1, "transform identifier expected but x found instead.\n"},
        {"sphere { <0, 0, 0>, 1 bounded_by { light_source { <0, 0, 0> colour rgb <1, 1, 1> } } }", 1,
         "Illegal texture or patch in clip or bound"},
        {"#declare T = transform { translate x }\n#declare U = transform { T rotate x }", 2,
         "No matching } in transform, rotate found instead.\n"},
        // Surface statements come with textures; until then they end the modifiers.
        {"sphere { <0, 0, 0>, 1 ambient 0.5 }", 1, "No matching } in sphere, ambient found instead.\n"},
        // Linked lists refuse further additions to either side.
        {"sphere { <0, 0, 0>, 1 clipped_by { plane { y, 0 } } bounded_by { clipped_by }\n"
         "bounded_by { sphere { <0, 0, 0>, 2 } } }",
         2, "Cannot add bounds after linking bounds and clips"},
        {"sphere { <0, 0, 0>, 1 bounded_by { sphere { <0, 0, 0>, 2 } } clipped_by { bounded_by }\n"
         "clipped_by { plane { y, 0 } } }",
         2, "Cannot add clips after linking bounds and clips"},
        {"sphere { <0, 0, 0>, 1 bounded_by { sphere { <0, 0, 0>, 2 } } clipped_by { plane { y, 0 } }\n"
         "bounded_by { clipped_by } }",
         2, "Cannot link clips with previous bounds"},
        {"sphere { <0, 0, 0>, 1 clipped_by { plane { y, 0 } } bounded_by { sphere { <0, 0, 0>, 2 } }\n"
         "clipped_by { bounded_by } }",
         2, "Cannot link bounds with previous clips"},
    };
    for (const Error_Case& c : cases) {
        SCOPED_TRACE(c.scene);
        std::string expected = header(c.line) + c.message;
        // Only the beginning is compared, as further text may follow the message. Output shorter
        // than expected makes substr answer what there is, and the comparison fails.
        EXPECT_EQ(parse_error(c.scene).substr(0, expected.size()), expected);
    }
}

// Radii of a list's spheres, in list order.
std::vector<double> radii(const Object_List* list)
{
    // A null list and an empty one both give an empty vector; a test that must tell them apart has
    // to check the pointer itself.
    std::vector<double> result;
    if (list != nullptr) {
        for (const auto& object : *list) {
            // The list must hold spheres only, since as_sphere answers null for other shapes and
            // the result is used at once.
            result.push_back(as_sphere(object)->radius);
        }
    }
    return result;
}

// Within one bounded_by the text's order stays, 2 before 3; the later list with 4 goes in front,
// giving 4, 2, 3. The translate y belongs to the first list alone, so the sphere at x ends at <1,
// 1, 0> while the one of radius 4 stays where it was.
TEST_F(ObjectStatements, BoundsAndClipsKeepTheirOrderAndTheirTransformations)
{
    parse(
        "sphere { <0, 0, 0>, 1\n"
        "  bounded_by { sphere { <0, 0, 0>, 2 } sphere { x, 3 } translate y }\n"
        "  bounded_by { sphere { <1, 1, 1>, 4 } }\n"
        "  clipped_by { sphere { <0, 0, 0>, 5 } }\n"
        "  clipped_by { }\n"
        "}\n"
        "sphere { <0, 0, 0>, 1 bounded_by { } }\n");
    ASSERT_EQ(Frame.Objects.size(), 2u);
    const Object& object = *Frame.Objects[0];
    // A later bounded_by goes in front; a list's own translate moves all of its objects.
    EXPECT_EQ(radii(object.bounded_by()), (std::vector<double>{4, 2, 3}));
    expect_vector(as_sphere((*object.bounded_by())[1])->center, {0, 1, 0});
    expect_vector(as_sphere((*object.bounded_by())[2])->center, {1, 1, 0});
    EXPECT_EQ(radii(object.clipped_by()), (std::vector<double>{5}));
    // The first bound's box replaces the sphere's own.
    expect_vector(object.extent_low, {-3, -3, -3});
    // The front bound has centre <1, 1, 1> and radius 4, so the low corner is 1 - 4 = -3 and the
    // size 8. The sphere's own box would have been -1 and 2.
    expect_vector(object.extent_size, {8, 8, 8});
    // An empty list is no list: the sphere keeps its own box.
    const Object& unbounded = *Frame.Objects[1];
    EXPECT_EQ(unbounded.bounded_by(), nullptr);
    expect_vector(unbounded.extent_low, {-1, -1, -1});
}

// Linking is checked by address: bounds and clips must be the very same list, whichever keyword
// came first, and copying the declared object must keep them so.
TEST_F(ObjectStatements, LinkedBoundsAndClipsAreOneListInEveryCopy)
{
    for (const char* link : {"clipped_by { sphere { <0, 0, 0>, 2 } } bounded_by { clipped_by }",
                             "bounded_by { sphere { <0, 0, 0>, 2 } } clipped_by { bounded_by }"}) {
        SCOPED_TRACE(link);
        parse(std::string("#declare Linked = sphere { <0, 0, 0>, 1 ") + link + " }\n" +
              "object { Linked translate <0, 0, 5> }\n"
              "object { Linked }\n");
        ASSERT_EQ(Frame.Objects.size(), 2u);
        const Object& moved = *Frame.Objects[0];
        const Object& unmoved = *Frame.Objects[1];
        ASSERT_NE(moved.bounded_by(), nullptr);
        EXPECT_EQ(moved.bounded_by(), moved.clipped_by());
        EXPECT_EQ(unmoved.bounded_by(), unmoved.clipped_by());
        // Each copy has a list of its own, and the translate moved the shared bound once.
        EXPECT_NE(moved.bounded_by(), unmoved.bounded_by());
        ASSERT_EQ(moved.bounded_by()->size(), 1u);
        // Moving the list once as bounds and again as clips would put the centre at z = 10. The
        // other copy staying at the origin shows that the two do not share their bound.
        expect_vector(as_sphere(moved.bounded_by()->front())->center, {0, 0, 5});
        expect_vector(as_sphere(unmoved.bounded_by()->front())->center, {0, 0, 0});
        close_text();
    }
}

// The declaration itself adds nothing to the frame, hence two objects. Ball is used again after
// the translated use, and its centre at the origin shows that the modifier touched only the copy.
TEST_F(ObjectStatements, DeclaredObjectsAreCopiedAndTheStatementKeywordIsIgnored)
{
    parse(
        "#declare Ball = sphere { <0, 0, 0>, 1 }\n"
        "plane { Ball translate x }\n"
        "Ball\n");
    ASSERT_EQ(Frame.Objects.size(), 2u);
    // A plane statement naming a declared sphere yields the sphere, with a warning.
    Sphere* moved = as_sphere(Frame.Objects[0]);
    ASSERT_NE(moved, nullptr);
    expect_vector(moved->center, {1, 0, 0});
    Sphere* plain = as_sphere(Frame.Objects[1]);
    ASSERT_NE(plain, nullptr);
    expect_vector(plain->center, {0, 0, 0});
    EXPECT_NE(errors_.find("\nWarning in file " + scene_name_ +
                           " line 2\nFound object identifier that should be in object statement"),
              std::string::npos)
        << errors_;
}

struct Transform_Case {
    const char* items;
    Vector extent_low;
};

// Scaling first gives radius 2 and then centre x = 1, so low x is 1 - 2 = -1; translating first
// scales the centre to x = 2 as well, so low x is 0. S must act like the scale 2 it was declared
// with. Rotating the centred sphere changes nothing, so the last case ends at 1 - 1 = 0; in the
// other order the centre would leave the x axis.
TEST_F(ObjectStatements, TransformStatementComposesItsItemsInOrder)
{
    const std::vector<Transform_Case> cases = {
        {"scale 2 translate x", {-1, -2, -2}},
        {"translate x scale 2", {0, -2, -2}},
        {"translate x S", {0, -2, -2}},
        {"rotate <0, 0, 90> translate <1, 0, 0>", {0, -1, -1}},
    };
    for (const Transform_Case& c : cases) {
        SCOPED_TRACE(c.items);
        parse(std::string("#declare S = transform { scale 2 }\n#declare T = transform { ") + c.items +
              " }\nsphere { <0, 0, 0>, 1 transform T }\n");
        ASSERT_EQ(Frame.Objects.size(), 1u);
        const Object& sphere = *Frame.Objects[0];
        // The cosine of 90 degrees is not exactly 0 in floating point, so the rotated case needs a
        // tolerance.
        EXPECT_NEAR(sphere.extent_low.x, c.extent_low.x, 1e-12);
        EXPECT_NEAR(sphere.extent_low.y, c.extent_low.y, 1e-12);
        EXPECT_NEAR(sphere.extent_low.z, c.extent_low.z, 1e-12);
        close_text();
    }
}

TEST_F(ObjectStatements, FlagsAndTheQuickColourModifier)
{
    // These warnings go to the output stream, which parse does not capture.
    Stream_Capture output(Streams.Output);
    parse("sphere { <0, 0, 0>, 1 no_shadow inverse }\nsphere { <0, 0, 0>, 1 colour red 1 }\n");
    ASSERT_EQ(Frame.Objects.size(), 2u);
    const Object& flagged = *Frame.Objects[0];
    EXPECT_EQ(flagged.no_shadow, 1);
    // The inverted sphere counts its own centre as outside and a point beyond its radius as
    // inside.
    EXPECT_FALSE(flagged.inside({0, 0, 0}));
    EXPECT_TRUE(flagged.inside({2, 0, 0}));
    // Each sphere's default pigment has no pattern and is warned about once its statement ends.
    EXPECT_EQ(output.text(), "\nWarning in file " + scene_name_ + " line 1\nNo pigment type given" +
                                 "\nWarning in file " + scene_name_ +
                                 " line 2\nQuick color belongs in texture.  Color ignored." +
                                 "\nWarning in file " + scene_name_ + " line 2\nNo pigment type given");
}

TEST_F(ObjectStatements, FrameListRunsInReverseOrderOfTheText)
{
    parse("sphere { <0, 0, 0>, 1 }\nsphere { <0, 0, 0>, 2 }\nplane { y, 0 }\nsphere { <0, 0, 0>, 3 }\n");
    std::vector<Object*> list = frame_list();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_DOUBLE_EQ(dynamic_cast<Sphere&>(*list[0]).radius, 3.0);
    EXPECT_NE(dynamic_cast<Plane*>(list[1]), nullptr);
    EXPECT_DOUBLE_EQ(dynamic_cast<Sphere&>(*list[2]).radius, 2.0);
    EXPECT_DOUBLE_EQ(dynamic_cast<Sphere&>(*list[3]).radius, 1.0);
    // Every object has a texture of its own, copied from the default texture.
    for (Object* object : list) {
        ASSERT_NE(object->texture, nullptr);
        EXPECT_EQ(object->texture->texture_type, PLAIN_TEXTURE);
    }
    // Compared by address, because two objects sharing the one default texture would otherwise
    // look just as right.
    EXPECT_NE(list[0]->texture, list[1]->texture);
}

TEST_F(ObjectStatements, LightsJoinTheLightListAndTheirLooksLikeIsFinished)
{
    parse(
        "light_source { <1, 0, 0> colour rgb <1, 1, 1> }\n"
        "light_source { <2, 0, 0> colour rgb <1, 1, 1> looks_like { sphere { <0, 0, 0>, 1 } } }\n");
    // The lights count as frame objects too, while the looks_like sphere does not: it belongs to
    // its light.
    ASSERT_EQ(Frame.Objects.size(), 2u);
    ASSERT_EQ(Frame.Light_Sources.size(), 2u);
    // Each finished light is put in front of the light list.
    EXPECT_DOUBLE_EQ(Frame.Light_Sources[0]->location.x, 2.0);
    EXPECT_DOUBLE_EQ(Frame.Light_Sources[1]->location.x, 1.0);
    const Light_Source& light = *Frame.Light_Sources[0];
    EXPECT_EQ(light.texture, nullptr);
    ASSERT_NE(light.looks_like_object, nullptr);
    EXPECT_NE(light.looks_like_object->texture, nullptr);
    // The sphere encloses the light's own position, so if it cast shadows it would shut the light
    // in.
    EXPECT_EQ(light.looks_like_object->no_shadow, 1);
    // The sphere was written around the origin and has been moved to the light's location.
    expect_vector(as_sphere(light.looks_like_object)->center, {2, 0, 0});
}

// A union as add_to_frame and finish_object see it: a compound object whose children
// are in list order.
class Test_Union final : public Object {
   public:
    Test_Union() : Object(COMPOUND_FLAG) {}
    int all_intersections(const Ray&, Istack&) const override { return 0; }
    int inside(const Vector&) const override { return 0; }
    void normal(Vector&, const Vector&) const override {}
    std::unique_ptr<Object> copy() const override { return nullptr; }
    void translate(const Vector&) override {}
    void rotate(const Vector&) override {}
    void scale(const Vector&) override {}
    void transform(const Transform&) override {}
    void invert() override {}
    bool is_union() const override { return true; }
    // Hands out the list itself, not a copy, so that children can be changed or moved out of it.
    Object_List* children() override { return &kids; }
    Object_List kids;
};

std::unique_ptr<Object> ball(double radius)
{
    // All balls share the origin, so the radius alone tells them apart in the expected lists.
    return make_sphere({0, 0, 0}, radius);
}

// union { ball(1) ball(2) union { ball(3) ball(4) } } as the parser builds it: each
// child put in front of the list.
std::unique_ptr<Test_Union> nested_union()
{
    // kids runs front to back, unlike Frame.Objects, so the children are pushed in reverse order
    // of the text: 4, 3 here and inner union, 2, 1 in the outer one.
    auto inner = std::make_unique<Test_Union>();
    inner->kids.push_back(ball(4));
    inner->kids.push_back(ball(3));
    auto outer = std::make_unique<Test_Union>();
    outer->kids.push_back(std::move(inner));
    outer->kids.push_back(ball(2));
    outer->kids.push_back(ball(1));
    return outer;
}

std::vector<double> frame_radii()
{
    std::vector<double> result;
    for (auto it = Frame.Objects.rbegin(); it != Frame.Objects.rend(); ++it) {
        auto* sphere = dynamic_cast<const Sphere*>(it->get());
        // 0 marks an entry that is no sphere, which here means a union kept whole; no ball has
        // that radius.
        result.push_back(sphere != nullptr ? sphere->radius : 0.0);
    }
    return result;
}

TEST_F(ObjectStatements, UnionsDissolveIntoTheFrameOnlyWhenUnboundedUnclippedAndSlabbed)
{
    Frame.Objects.clear();
    add_to_frame(ball(9));
    // The frame starts as 9. The inner union comes first in the outer list and puts 4, then 3 in
    // front; then 2 and 1 follow, which gives 1, 2, 3, 4, 9.
    add_to_frame(nested_union());
    // Each child is put in front in its list order, which reverses that order back to
    // the text's: 1, 2, then the inner union's 3 and 4, all before the earlier object.
    EXPECT_EQ(frame_radii(), (std::vector<double>{1, 2, 3, 4, 9}));

    Frame.Objects.clear();
    Options.Use_Bounding_Slabs = 0;
    add_to_frame(nested_union());
    EXPECT_EQ(frame_radii(), (std::vector<double>{0}));

    Frame.Objects.clear();
    // Slabs are switched on again so that the clip alone is what keeps the next union whole.
    Options.Use_Bounding_Slabs = 1;
    std::unique_ptr<Test_Union> clipped = nested_union();
    clipped->own_lists().clipped_by = std::make_shared<Object_List>();
    clipped->own_lists().clipped_by->push_back(ball(5));
    add_to_frame(std::move(clipped));
    EXPECT_EQ(frame_radii(), (std::vector<double>{0}));
    Frame.Objects.clear();
}

TEST_F(ObjectStatements, ChildrenInheritTheParentsTextureAndShadowFlag)
{
    // Plain textures as the parser leaves them: with a pigment, which post-processing needs.
    auto coloured = [] {
        // Each call makes a new texture, so comparing pointers shows which one a child ended up
        // with.
        auto texture = create_plain_texture();
        texture->pigment = create_pigment();
        texture->pigment->pattern_type = COLOUR_PATTERN;
        return texture;
    };
    auto group = std::make_unique<Test_Union>();
    group->texture = coloured();
    group->no_shadow = 1;
    group->kids.push_back(ball(1));
    group->kids.push_back(ball(2));
    group->kids[1]->texture = coloured();
    // Holding a reference keeps this texture alive, so its address cannot be reused and the later
    // comparison is meaningful.
    const std::shared_ptr<Texture> own = group->kids[1]->texture;
    Parser.Default_Texture = coloured();
    finish_object(*group, nullptr);
    // Equal pointers mean that the child shares the parent's texture instead of getting a copy.
    EXPECT_EQ(group->kids[0]->texture, group->texture);
    EXPECT_EQ(group->kids[1]->texture, own);
    EXPECT_EQ(group->kids[0]->no_shadow, 1);
    EXPECT_EQ(group->kids[1]->no_shadow, 1);
    // A union whose children carry textures of their own gets no default texture.
    auto textured = std::make_unique<Test_Union>();
    // This child has no texture, and neither has its parent to pass on, so it must be given one
    // itself while the union stays without.
    textured->type_flags |= TEXTURED_FLAG;
    textured->kids.push_back(ball(1));
    finish_object(*textured, nullptr);
    EXPECT_EQ(textured->texture, nullptr);
    ASSERT_NE(textured->kids[0]->texture, nullptr);
    // Parser is global, so the texture set by hand is taken out again before other tests run.
    Parser.Default_Texture.reset();
}

}  // namespace
}  // namespace zorvex
