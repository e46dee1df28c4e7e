/*
 * Checks light sources: hits through a looks_like object, copying, moving, area light counts,
 * spotlight attenuation and the ray from a lit point to the light. A Marker takes the place of the
 * looks_like object and records what the light passes on to it, so a test can read its position
 * and inverted flag afterwards. Spotlight tests hand over the lit point as the start of a ray
 * towards the light and compare the result with a formula or a fixed number.
 */
#include "render/light_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/istack.h"
#include "unit/geometry/shape_test_support.h"

namespace zorvex {
namespace {

constexpr double PI = 3.14159265358979323846;

// A stand-in for a looks_like object: a unit ball about `position` that moves as a point
// and is hit once by every ray when `hit` is set.
class Marker final : public Object {
   public:
    Marker() : Object(0) {}
    int all_intersections(const Ray& ray, Istack& stack) const override
    {
        // With hit false the marker can serve as a bound that rays miss.
        if (!hit) {
            return 0;
        }
        // The hit lies one direction vector along the ray whatever position is, so it tells which
        // object answered and not where that object stands.
        push_hit(stack, 1.0, ray.initial + ray.direction, this);
        return 1;
    }
    int inside(const Vector& point) const override { return length(point - position) < 1.0; }
    void normal(Vector& result, const Vector& point) const override { result = normalize(point - position); }
    std::unique_ptr<Object> copy() const override
    {
        // Carries over position and the two flags alone; bounded_by and the other lists are not
        // copied.
        auto marker = std::make_unique<Marker>();
        marker->position = position;
        marker->hit = hit;
        marker->inverted = inverted;
        return marker;
    }
    void translate(const Vector& offset) override { position = position + offset; }
    void rotate(const Vector& angles) override
    {
        Transform t;
        compute_rotation_transform(t, angles);
        transform(t);
    }
    void scale(const Vector& factors) override { position = multiply(position, factors); }
    void transform(const Transform& t) override { transform_point(position, position, t); }
    void invert() override { inverted = !inverted; }

    Vector position;
    bool hit = true;
    bool inverted = false;
};

// Hands a new marker to the light, which owns it from then on. The reference returned stays valid
// as long as the light lives and keeps this object; a second call on the same light replaces it.
Marker& add_looks_like(Light_Source& light, const Vector& position)
{
    auto marker = std::make_unique<Marker>();
    marker->position = position;
    Marker& result = *marker;
    light.looks_like_object = std::move(marker);
    return result;
}

const Marker& looks_like_of(const Light_Source& light)
{
    // The reference cast throws std::bad_cast when the object is not a Marker. The pointer is
    // dereferenced first, so the light must have a looks_like object.
    return dynamic_cast<const Marker&>(*light.looks_like_object);
}

void expect_vector(const Vector& got, const Vector& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-12) << what;
    EXPECT_NEAR(got.y, want.y, 1e-12) << what;
    EXPECT_NEAR(got.z, want.z, 1e-12) << what;
}

class LightSourceTest : public Shape_Test {};

TEST_F(LightSourceTest, WithoutLooksLikeIsNeverHitNorInside)
{
    auto light = create_light_source();
    EXPECT_EQ(light->type_flags, LIGHT_SOURCE_FLAG | COMPOUND_FLAG | PATCH_FLAG);
    EXPECT_EQ(light->no_shadow, 1);
    Istack& stack = open_istack();
    EXPECT_EQ(light->all_intersections(make_ray({0, 0, -5}, {0, 0, 1}), stack), 0);
    EXPECT_EQ(stack.top, 0u);
    close_istack(stack);
    EXPECT_EQ(light->inside(Vector{}), 0);
    // No unit normal has these values, so a write by the light would show.
    Vector normal{7, 7, 7};
    light->normal(normal, Vector{});
    expect_vector(normal, {7, 7, 7}, "normal left unwritten");
}

TEST_F(LightSourceTest, LooksLikeAnswersForTheLightThroughItsBounds)
{
    auto light = create_light_source();
    Marker& marker = add_looks_like(*light, {0, 0, 2});
    const Ray ray = make_ray({0, 0, -5}, {0, 0, 1});

    Istack& stack = open_istack();
    EXPECT_EQ(light->all_intersections(ray, stack), 1);
    ASSERT_EQ(stack.top, 1u);
    EXPECT_EQ(stack.entries[0].object, &marker);
    close_istack(stack);
    // The marker's ball reaches from z = 1 to z = 3: 2.5 is inside, 0 is not.
    EXPECT_EQ(light->inside({0, 0, 2.5}), 1);
    EXPECT_EQ(light->inside({0, 0, 0}), 0);
    Vector normal;
    light->normal(normal, {0, 0, 3});
    expect_vector(normal, {0, 0, 1}, "looks_like normal");
    light->invert();
    EXPECT_TRUE(marker.inverted);

    // A bound that the ray misses and whose inside does not hold the ray's origin.
    auto bound = std::make_unique<Marker>();
    bound->position = {100, 100, 100};
    bound->hit = false;
    marker.own_lists().bounded_by = std::make_shared<Object_List>();
    marker.own_lists().bounded_by->push_back(std::move(bound));
    // The marker alone would still report its hit, so an empty stack shows that the bounds were
    // taken into account.
    Istack& bounded = open_istack();
    EXPECT_EQ(light->all_intersections(ray, bounded), 0);
    EXPECT_EQ(bounded.top, 0u);
    close_istack(bounded);
}

TEST_F(LightSourceTest, CopyIsDeepWithItsOwnLooksLike)
{
    auto light = create_light_source();
    light->colour = {2, 1, 0.5, 0.25};
    light->location = {1, 2, 3};
    light->light_type = SPOT_LIGHT;
    light->tightness = 3;
    ASSERT_TRUE(set_area_light(*light, {2, 0, 0}, {0, 0, 2}, 3, 2));
    light->jitter = 1;
    light->adaptive_level = 2;
    add_looks_like(*light, {1, 2, 3});

    auto copied = light->copy();
    auto& copy = dynamic_cast<Light_Source&>(*copied);
    EXPECT_EQ(copy.colour.filter, 0.25);
    expect_vector(copy.location, {1, 2, 3}, "location");
    EXPECT_EQ(copy.light_type, SPOT_LIGHT);
    EXPECT_EQ(copy.tightness, 3);
    EXPECT_EQ(copy.area_light, 1);
    EXPECT_EQ(copy.area_size1, 3);
    EXPECT_EQ(copy.area_size2, 2);
    EXPECT_EQ(copy.jitter, 1);
    EXPECT_EQ(copy.adaptive_level, 2);

    ASSERT_NE(copy.looks_like_object, nullptr);
    EXPECT_NE(copy.looks_like_object.get(), light->looks_like_object.get());
    // Moving the copy shows that nothing is shared: its marker goes from x = 1 to 11, the first
    // light's stays at 1.
    copy.translate({10, 0, 0});
    expect_vector(looks_like_of(copy).position, {11, 2, 3}, "copied looks_like moved");
    expect_vector(looks_like_of(*light).position, {1, 2, 3}, "original looks_like stays");
}

TEST_F(LightSourceTest, TranslateKeepsTheAxesWhileRotateAndScaleTurnThem)
{
    // Turn first, then move: the expected location is turn(loc) plus 10 in x, while the other
    // order would turn the 10 as well.
    Transform turn_and_move;
    compute_rotation_transform(turn_and_move, {0, 0, 90});
    Transform move;
    compute_translation_transform(move, {10, 0, 0});
    compose_transforms(turn_and_move, move);

    // The same rotation about z, worked out by hand: (x, y, z) becomes (-y, x, z) or
    // (y, -x, z) depending on the handedness of the rotation transform.
    Vector turned_x;
    transform_direction(turned_x, {1, 0, 0}, turn_and_move);
    // The x axis turns onto +y or -y. With s = 1 the location (1, 2, 3) becomes (-2, 1, 3), with s
    // = -1 it becomes (2, -1, 3).
    const double s = turned_x.y;  // +1 or -1
    auto turn = [s](const Vector& v) { return Vector{-s * v.y, s * v.x, v.z}; };

    struct Case {
        const char* name;
        void (*apply)(Light_Source&, const Transform&);
        Vector location, points_at, axis1, axis2;
    };
    const Vector loc{1, 2, 3};
    const Vector at{1, 2, 0};
    // The axes are directions with a length: a move leaves them alone, while the scale by 2 in x
    // stretches a1 to 4 and the one by 0.5 in z shrinks a2 to 2.
    const Vector a1{2, 0, 0};
    const Vector a2{0, 0, 4};
    const Case cases[] = {
        {"translate",
         [](Light_Source& l, const Transform&) {
             l.translate({10, 0, 0});
         },
         {11, 2, 3},
         {11, 2, 0},
         a1,
         a2},
        {"rotate",
         [](Light_Source& l, const Transform&) {
             l.rotate({0, 0, 90});
         },
         turn(loc), turn(at), turn(a1), turn(a2)},
        {"scale",
         [](Light_Source& l, const Transform&) {
             l.scale({2, 3, 0.5});
         },
         {2, 6, 1.5},
         {2, 6, 0},
         {4, 0, 0},
         {0, 0, 2}},
        {"transform holding a translation", [](Light_Source& l, const Transform& t) { l.transform(t); },
         turn(loc) + Vector{10, 0, 0}, turn(at) + Vector{10, 0, 0}, turn(a1), turn(a2)},
    };
    for (const Case& c : cases) {
        auto light = create_light_source();
        light->location = loc;
        light->points_at = at;
        ASSERT_TRUE(set_area_light(*light, a1, a2, 2, 2));
        // Placed at the light's own location, so that one expected value serves for both.
        add_looks_like(*light, loc);
        c.apply(*light, turn_and_move);
        SCOPED_TRACE(c.name);
        expect_vector(light->location, c.location, "location");
        expect_vector(light->points_at, c.points_at, "points_at");
        expect_vector(light->axis1, c.axis1, "axis1");
        expect_vector(light->axis2, c.axis2, "axis2");
        expect_vector(looks_like_of(*light).position, c.location, "looks_like moves with the light");
    }
}

TEST_F(LightSourceTest, AreaLightCountsAreWholeAndAtLeastOne)
{
    struct Case {
        double count1, count2;
        bool accepted;
        int size1, size2;
    };
    // Fractions are dropped, 2.9 to 2, and a count below 1 or not a number becomes 1. Counts that
    // are too large are refused, and an infinite one refuses the pair even beside a NaN.
    const Case cases[] = {
        {4, 3, true, 4, 3},
        {2.9, 1.5, true, 2, 1},
        {0, 3, true, 1, 3},
        {-2, 0.5, true, 1, 1},
        {std::nan(""), 2, true, 1, 2},
        {1e12, 1e12, false, 0, 0},
        {1e300, 1, false, 0, 0},
        {std::nan(""), HUGE_VAL, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto light = create_light_source();
        EXPECT_EQ(set_area_light(*light, {1, 0, 0}, {0, 1, 0}, c.count1, c.count2), c.accepted)
            << c.count1 << " x " << c.count2;
        // A refused call must leave the light as it was made: no area light, sizes 0 and the first
        // axis along z.
        EXPECT_EQ(light->area_light, c.accepted ? 1 : 0);
        EXPECT_EQ(light->area_size1, c.size1);
        EXPECT_EQ(light->area_size2, c.size2);
        if (!c.accepted) {
            expect_vector(light->axis1, {0, 0, 1}, "axis1 unchanged");
        }
    }
}

// A light at the origin aimed along +z; the lit point lies at `degrees` from that axis.
double attenuation_at(const Light_Source& light, double degrees)
{
    const double a = degrees * PI / 180.0;
    // The point is one unit from the light, so -point is already a unit direction towards it.
    const Vector point{std::sin(a), 0.0, std::cos(a)};
    return spotlight_attenuation(light, make_ray(point, -point));
}

TEST_F(LightSourceTest, SpotlightFallsOffBetweenRadiusAndFalloff)
{
    auto spot = create_light_source();
    spot->light_type = SPOT_LIGHT;
    spot->radius_cosine = std::cos(30 * PI / 180);
    spot->falloff_cosine = std::cos(45 * PI / 180);

    // The lambda is called at once, so ramp40 is a number fixed before radius_cosine changes
    // further down. At 40 degrees t is about 0.371 and the ramp 0.311.
    auto ramp40 = [&] {
        const double x = std::cos(40 * PI / 180);
        const double t = (x - spot->falloff_cosine) / (spot->radius_cosine - spot->falloff_cosine);
        return t * t * (3 - 2 * t);
    }();
    struct Case {
        double degrees;
        double expected;
    };
    // The power of 10 is the tightness of a new light. Within 30 degrees it acts alone, up to 45
    // the ramp multiplies it, and beyond that nothing is left: at 40 degrees 0.070 x 0.311 is
    // about 0.022.
    const Case cases[] = {
        {0, 1.0},
        {20, std::pow(std::cos(20 * PI / 180), 10.0)},
        {40, std::pow(std::cos(40 * PI / 180), 10.0) * ramp40},
        {50, 0.0},
        {120, 0.0},  // behind the light
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(attenuation_at(*spot, c.degrees), c.expected, 1e-12) << c.degrees << " degrees";
    }

    // The spotlight parameters do nothing for a point light.
    auto point_light = create_light_source();
    point_light->radius_cosine = spot->radius_cosine;
    point_light->falloff_cosine = spot->falloff_cosine;
    point_light->points_at = {5, 5, 5};
    EXPECT_EQ(attenuation_at(*point_light, 50), 1.0);

    // A radius of 90 degrees or more switches the ramp off.
    spot->radius_cosine = std::cos(95 * PI / 180);
    // 50 degrees lies outside the falloff cone and gave 0 above; now the power alone remains,
    // about 0.012.
    EXPECT_NEAR(attenuation_at(*spot, 50), std::pow(std::cos(50 * PI / 180), 10.0), 1e-12);

    // Aimed at its own location a spotlight gives no light.
    spot->points_at = spot->location;
    EXPECT_EQ(attenuation_at(*spot, 0), 0.0);
}

TEST_F(LightSourceTest, EqualConesMakeAHardEdgeThatIsDarkOnTheCone)
{
    auto spot = create_light_source();  // the default cosines are both 0.35
    spot->light_type = SPOT_LIGHT;
    // A power of 0 gives 1 for the cosines used here, so the result is the bare edge, exactly 0 or
    // 1.
    spot->tightness = 0;
    const double side = std::sqrt(1 - 0.35 * 0.35);
    auto at_cosine = [&](double cosine, double sine) {
        return spotlight_attenuation(*spot, make_ray({sine, 0, cosine}, {-sine, 0, -cosine}));
    };
    EXPECT_EQ(at_cosine(0.35, side), 0.0);
    EXPECT_EQ(at_cosine(0.36, std::sqrt(1 - 0.36 * 0.36)), 1.0);
    EXPECT_EQ(at_cosine(0.34, std::sqrt(1 - 0.34 * 0.34)), 0.0);
}

TEST_F(LightSourceTest, LightRayPointsAtTheLightWithTheAttenuatedColour)
{
    auto light = create_light_source();
    light->location = {0, 3, 4};
    light->colour = {2, 1, 0.5, 0.25};
    Ray ray;
    double distance = 0;
    Colour colour;
    setup_light_ray(*light, Vector{}, ray, distance, colour);
    EXPECT_DOUBLE_EQ(distance, 5.0);
    expect_vector(ray.initial, {0, 0, 0}, "initial");
    expect_vector(ray.direction, {0, 0.6, 0.8}, "direction");
    EXPECT_EQ(colour.red, 2.0);
    EXPECT_EQ(colour.filter, 0.25);

    // Aimed away from the point, a spotlight leaves only the filter.
    light->light_type = SPOT_LIGHT;
    // The aim lies beyond the light as seen from the point, so the point is straight behind the
    // spotlight. The colour goes to 0, but the filter is not attenuated.
    light->points_at = {0, 6, 8};
    setup_light_ray(*light, Vector{}, ray, distance, colour);
    EXPECT_EQ(colour.red, 0.0);
    EXPECT_EQ(colour.blue, 0.0);
    EXPECT_EQ(colour.filter, 0.25);

    // A light at the point itself: no direction to shine from, and no light.
    light->light_type = POINT_LIGHT;
    setup_light_ray(*light, light->location, ray, distance, colour);
    EXPECT_EQ(distance, 0.0);
    expect_vector(ray.direction, {0, 0, 0}, "no direction");
    EXPECT_EQ(colour.red, 0.0);
    EXPECT_EQ(colour.green, 0.0);
    EXPECT_EQ(colour.filter, 0.25);
}

TEST(SmoothRamp, IsCubicBetweenTheEdges)
{
    struct Case {
        double lo, hi, x, expected;
    };
    // With t the fraction of the way from lo to hi, the ramp is t * t * (3 - 2 * t): 0.25 gives
    // 0.0625 x 2.5 = 0.15625. Equal edges must give 0 at the edge itself, in line with the hard
    // spotlight edge that is dark on its cone.
    const Case cases[] = {
        {0.2, 0.6, 0.1, 0.0},      {0.2, 0.6, 0.7, 1.0}, {0.2, 0.6, 0.4, 0.5},
        {0.0, 1.0, 0.25, 0.15625}, {0.5, 0.5, 0.5, 0.0}, {0.2, 0.6, 0.2, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(smooth_ramp(c.lo, c.hi, c.x), c.expected, 1e-15) << c.lo << " " << c.hi << " " << c.x;
    }
}

}  // namespace
}  // namespace zorvex
